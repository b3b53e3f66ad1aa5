#include "RegistryFixture.h"

#include "core/ScopedHooks.h"
#include "effect/object/AudioLoad.h"
#include "effect/object/ImageLoad.h"
#include "effect/object/MediaCacheGeneration.h"
#include "effect/object/MovieLoad.h"
#include "project/ProjectHooks.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

#include <atomic>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A movie object in a 30 fps scene with a 10 s, 30 fps source known to the input.
class InputMovieTimeTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        Effect::EffectService& service = start();
        created = service.createEffect(L"動画ファイル");
        movie = dynamic_cast<Effect::MovieLoad*>(created.get());
        ASSERT_NE(movie, nullptr);
        movie->totalTime = 10.0;
        movie->frameRate = 30.0;
    }

    Effect::MovementBase* movement(const wchar_t* name)
    {
        return ServiceHolder::getInstance()->findMovement(name).movement.get();
    }

    // Points in the item's own units, under the named movement.
    void setPoints(Effect::EffectItemNumber& item, const wchar_t* name, const std::vector<double>& values)
    {
        item.movement = movement(name);
        item.points.assign(values.size(), 0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            item.setValueAt(values[i], static_cast<std::int32_t>(i));
        }
    }

    // The per-object context of a frame of an object from start to end (inclusive).
    Render::RenderVideoTargetObject at(std::int32_t start, std::int32_t end, std::int32_t frame,
                                       std::vector<std::int32_t> sections = {})
    {
        object = std::make_shared<Edit::Object>(0, start, end);
        object->frame.sectionOffsets = std::move(sections);
        Render::RenderVideoTargetObject view;
        view.scene = &scene;
        view.object = object;
        view.frame = frame;
        view.time = frame;
        view.sectionTime = object->frame.getSectionTime(frame, frame);
        return view;
    }

    Edit::Scene scene{0, 0};
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::EffectBase> created;
    Effect::MovieLoad* movie = nullptr;
};

TEST_F(InputMovieTimeTest, ConstantSpeedIntegratesFromThePlayPosition)
{
    setPoints(movie->position, L"移動無し", {2.0});
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(100, 399, 130)), 3.0);
    EXPECT_DOUBLE_EQ(movie->getAudioTime(at(100, 399, 130)), 3.0);

    // Half speed covers half the source; the speed's one point holds for the whole object.
    setPoints(movie->speed, L"移動無し", {50.0});
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(100, 399, 160)), 3.0);

    // Past the source's end the picture holds its last time and the sound stops.
    setPoints(movie->speed, L"移動無し", {100.0});
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(100, 399, 640)), 10.0);
    EXPECT_DOUBLE_EQ(movie->getAudioTime(at(100, 399, 100 + 30 * 8)), 11.0);
}

TEST_F(InputMovieTimeTest, PlayRangeLoopsInsideItsPoints)
{
    setPoints(movie->position, L"再生範囲", {2.0, 4.0});
    movie->loop.value = true;
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(100, 399, 190)), 3.0);
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(100, 399, 100)), 2.0);
    EXPECT_DOUBLE_EQ(movie->getAudioTime(at(100, 399, 190)), 3.0);

    // An end of 0 or past the source is the source's end.
    setPoints(movie->position, L"再生範囲", {2.0, 0.0});
    EXPECT_EQ(movie->getTimeRange(), std::make_pair(2.0, 10.0));
    setPoints(movie->position, L"再生範囲", {2.0, 12.0});
    EXPECT_EQ(movie->getTimeRange(), std::make_pair(2.0, 10.0));
    // An end below the start is raised to it; an empty loop stays on its start.
    setPoints(movie->position, L"再生範囲", {5.0, 3.0});
    EXPECT_EQ(movie->getTimeRange(), std::make_pair(5.0, 5.0));
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(100, 399, 170)), 5.0);
}

TEST_F(InputMovieTimeTest, PlayRangeWithoutLoopStopsAtItsEndInsideTheObjectOnly)
{
    setPoints(movie->position, L"再生範囲", {2.0, 4.0});
    // Inside the object the range end bounds the picture.
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(100, 399, 190)), 4.0);
    EXPECT_DOUBLE_EQ(movie->getAudioTime(at(100, 399, 190)), 11.0);
    // A frame past the object's last frame may run on to the source's end.
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(100, 129, 190)), 5.0);
    Render::RenderVideoTargetObject beyond = at(100, 189, 189);
    beyond.timeBeyondFrame = 0.5;
    EXPECT_NEAR(movie->getVideoTime(beyond), 2.0 + 89.5 / 30.0, 1e-12);
}

TEST_F(InputMovieTimeTest, ReversePlayStartsOneSourceFrameBeforeTheRangeEnd)
{
    setPoints(movie->position, L"再生範囲", {2.0, 4.0});
    setPoints(movie->speed, L"移動無し", {-100.0});
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(100, 399, 100)), 4.0 - 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(100, 399, 130)), 3.0 - 1.0 / 30.0);

    // Looping backwards folds down into the range: 2.5 s back from the end is 1.5 s before its start.
    movie->loop.value = true;
    EXPECT_NEAR(movie->getVideoTime(at(100, 399, 175)), 3.5 - 1.0 / 30.0, 1e-12);
    EXPECT_NEAR(movie->getVideoTime(at(100, 399, 160)), 4.0 - 1.0 / 30.0, 1e-12);
    // Forward looping folds a negative remainder up.
    setPoints(movie->speed, L"移動無し", {100.0});
    setPoints(movie->position, L"再生範囲", {2.0, 4.0});
    EXPECT_DOUBLE_EQ(movie->wrapLoop(1.5, movie->getTimeRange()), 3.5);
}

TEST_F(InputMovieTimeTest, SpeedsAddUpPerSection)
{
    setPoints(movie->position, L"移動無し", {1.0});
    setPoints(movie->speed, L"直線移動", {100.0, 200.0, 50.0});
    // Sections 0–29, 30–59 and 60–89 of an object from 0 to 89.
    const std::vector<std::int32_t> sections{30, 60};
    EXPECT_DOUBLE_EQ(movie->getPlayTime(at(0, 89, 15, sections)), 1.5);
    EXPECT_DOUBLE_EQ(movie->getPlayTime(at(0, 89, 45, sections)), 1.0 + 1.0 + 1.0);
    EXPECT_DOUBLE_EQ(movie->getPlayTime(at(0, 89, 75, sections)), 1.0 + 1.0 + 2.0 + 0.25);
}

TEST_F(InputMovieTimeTest, AMovingPositionIsTheSourceTimeItself)
{
    setPoints(movie->position, L"直線移動", {1.0, 5.0});
    setPoints(movie->speed, L"移動無し", {50.0});
    // The speed no longer counts; halfway along the object is halfway between the points.
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(0, 40, 20)), 3.0);
    // No play range applies: the whole source.
    setPoints(movie->position, L"直線移動", {1.0, 15.0});
    EXPECT_DOUBLE_EQ(movie->getVideoTime(at(0, 40, 40)), 10.0);
    EXPECT_DOUBLE_EQ(movie->getAudioTime(at(0, 40, 40)), 11.0);
}

TEST_F(InputMovieTimeTest, ReverseSoundStepsBackOneSample)
{
    auto sound = ServiceHolder::getInstance()->createEffect(L"音声ファイル");
    auto* audio = dynamic_cast<Effect::AudioLoad*>(sound.get());
    ASSERT_NE(audio, nullptr);
    audio->totalTime = 2.0;
    audio->frameRate = 0.0;
    audio->sampleRate = 48000.0;
    setPoints(*audio->positionItem, L"再生範囲", {0.0, 0.0});
    setPoints(*audio->speedItem, L"移動無し", {-100.0});
    // Stepping back 1 / 0 s would leave no sound at all.
    EXPECT_DOUBLE_EQ(audio->getAudioTime(at(0, 59, 0)), 2.0 - 1.0 / 48000.0);
    EXPECT_DOUBLE_EQ(audio->getAudioTime(at(0, 59, 30)), 1.0 - 1.0 / 48000.0);
}

// A reader with one picture track and two sound tracks, in YUY2.
Effect::InputFileInfo twoTrackFile()
{
    Effect::InputFileInfo info;
    info.video = true;
    info.audio = true;
    info.videoFrameCount = 300;
    info.multiTrack = true;
    info.pixelFormat = 107;
    info.rate = 30000;
    info.scale = 1000;
    info.videoTrackCount = 1;
    info.audioTrackCount = 2;
    info.audioSampleCount = 110250;
    info.sampleRate = 44100;
    return info;
}

TEST_F(InputMovieTimeTest, MediaInformationIsReadOncePerCacheGeneration)
{
    System::ScopedHooks<Effect::EffectHooks> scope(Effect::effectHooks(), Effect::effectHooks());
    std::vector<std::pair<std::wstring, int>> asked;
    std::optional<Effect::InputFileInfo> answer = twoTrackFile();
    scope->getInputFile = [&](const std::wstring& path, int stream) {
        asked.emplace_back(path, stream);
        return answer;
    };
    Effect::MediaCacheGeneration::reset();
    movie->file.path = L"/m/clip.avi";
    movie->infoGeneration = 0;
    ASSERT_TRUE(movie->updateMediaInfo());
    EXPECT_EQ(asked, (std::vector<std::pair<std::wstring, int>>{{L"/m/clip.avi", Effect::InputStream::Video}}));
    EXPECT_DOUBLE_EQ(movie->totalTime, 10.0);
    EXPECT_DOUBLE_EQ(movie->frameRate, 30.0);
    EXPECT_EQ(movie->trackCount, 2);
    EXPECT_EQ(movie->isYUY2, 1);
    EXPECT_EQ(movie->isZR48, 0);
    EXPECT_EQ(movie->toDisplayValue(0.0), 1.0);

    // Until the caches are cleared the flags answer.
    answer.reset();
    EXPECT_TRUE(movie->updateMediaInfo());
    EXPECT_EQ(asked.size(), 1u);
    Effect::MediaCacheGeneration::advance();
    EXPECT_FALSE(movie->updateMediaInfo());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(movie->hasVideo + movie->hasAudio + movie->isYUY2 + movie->isZR48, 0);
    // A failed read is not retried until the next generation either.
    EXPECT_FALSE(movie->updateMediaInfo());
    EXPECT_EQ(asked.size(), 2u);

    // ZR48, a single-track reader.
    answer = twoTrackFile();
    answer->pixelFormat = 13;
    answer->multiTrack = false;
    movie->infoGeneration = 0;
    ASSERT_TRUE(movie->updateMediaInfo());
    EXPECT_EQ(movie->isYUY2, 0);
    EXPECT_EQ(movie->isZR48, 1);
    EXPECT_EQ(movie->trackCount, 0);

    // The sound input measures the sound stream and counts its tracks only.
    auto sound = ServiceHolder::getInstance()->createEffect(L"音声ファイル");
    auto* audio = dynamic_cast<Effect::AudioLoad*>(sound.get());
    ASSERT_NE(audio, nullptr);
    audio->file.path = L"/m/clip.avi";
    answer = twoTrackFile();
    answer->videoTrackCount = 3;
    ASSERT_TRUE(audio->updateMediaInfo());
    EXPECT_EQ(asked.back().second, Effect::InputStream::Audio);
    EXPECT_DOUBLE_EQ(audio->totalTime, 2.5);
    EXPECT_EQ(audio->frameRate, 0.0);
    EXPECT_EQ(audio->trackCount, 2);
    // A file without sound is of no use to the sound input.
    answer->audio = false;
    audio->infoGeneration = 0;
    EXPECT_FALSE(audio->updateMediaInfo());
    EXPECT_EQ(audio->hasVideo, 1);
}

// The picture and sound workers ask one input at once. One that asks while the other's read
// is under way gets that read's answer, never the blank information it is replacing.
TEST_F(InputMovieTimeTest, AnAskerDuringAReadGetsThatReadsAnswer)
{
    System::ScopedHooks<Effect::EffectHooks> scope(Effect::effectHooks(), Effect::effectHooks());
    std::atomic<int> reads = 0;
    std::future<bool> second;
    bool secondDoneDuringRead = false;
    scope->getInputFile = [&](const std::wstring&, int) {
        if (reads++ == 0) {
            second = std::async(std::launch::async, [this] { return movie->updateMediaInfo(); });
            // Either the second asker returns during this read, or it is held until the read
            // ends; waiting longer only gives a wrong early answer more chance to show.
            secondDoneDuringRead = second.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        }
        return std::optional<Effect::InputFileInfo>(twoTrackFile());
    };
    Effect::MediaCacheGeneration::reset();
    movie->file.path = L"/m/clip.avi";
    movie->infoGeneration = 0;
    movie->hasVideo = 0;
    ASSERT_TRUE(movie->updateMediaInfo());
    ASSERT_TRUE(second.valid());
    EXPECT_TRUE(second.get()) << (secondDoneDuringRead ? "answered during the read" : "answered after it");
    EXPECT_FALSE(secondDoneDuringRead);
    // The second asker found the information current and did not read again.
    EXPECT_EQ(reads.load(), 1);
}

TEST_F(InputMovieTimeTest, AFileNoReaderTakesIsClearedWithAFooterNote)
{
    System::ScopedHooks<Effect::EffectHooks> effects(Effect::effectHooks(), Effect::effectHooks());
    std::vector<std::wstring> footer;
    effects->postStatusMessage = [&](const std::wstring& text) { footer.push_back(text); };
    std::vector<std::wstring> asked;
    std::optional<Effect::InputFileInfo> answer;
    effects->getInputFile = [&](const std::wstring& path, int) {
        asked.push_back(path);
        return answer;
    };

    movie->file.path = L"";
    EXPECT_FALSE(movie->onFileChanged());
    EXPECT_TRUE(asked.empty());

    movie->file.path = L"/m/notes.txt";
    EXPECT_FALSE(movie->onFileChanged());
    EXPECT_EQ(asked, std::vector<std::wstring>{L"/m/notes.txt"});
    EXPECT_EQ(movie->file.path, L"");
    EXPECT_EQ(footer, std::vector<std::wstring>{L"このファイルには対応していません"});

    // A readable file stays, even right after a failed one (the information is read again).
    answer = twoTrackFile();
    movie->file.path = L"/m/clip.avi";
    EXPECT_TRUE(movie->onFileChanged());
    EXPECT_EQ(movie->file.path, L"/m/clip.avi");
    EXPECT_EQ(footer.size(), 1u);
}

TEST_F(InputMovieTimeTest, ASequenceLastsOneSceneFramePerNumber)
{
    const auto folder = root / "frames";
    std::filesystem::create_directories(folder);
    for (const char* file : {"img0003.png", "img0005.png", "img0006.png", "img0007.png", "img0009.png", "img0010.png",
                             "b01.png", "b02.png"}) {
        std::ofstream(folder / file) << "x";
    }
    auto created = ServiceHolder::getInstance()->createEffect(L"画像ファイル");
    auto* image = dynamic_cast<Effect::ImageLoad*>(created.get());
    ASSERT_NE(image, nullptr);
    image->file.path = System::utf8ToWide((folder / "img0005.png").string());
    // A still image has no time line.
    EXPECT_FALSE(image->readSequence(30, 1));
    image->sequence.value = true;
    ASSERT_TRUE(image->readSequence(30, 1));
    EXPECT_EQ(image->firstIndex, 5);
    EXPECT_EQ(image->lastIndex, 10);
    EXPECT_DOUBLE_EQ(image->frameRate, 30.0);
    EXPECT_DOUBLE_EQ(image->totalTime, 6.0 / 30.0);
    setPoints(image->index, L"再生範囲", {0.0, 0.0});
    EXPECT_EQ(image->getFitLength(30, 1), 6);

    // Another first file (as undo may put back) is scanned again.
    image->file.path = System::utf8ToWide((folder / "b01.png").string());
    ASSERT_TRUE(image->readSequence(25, 1));
    EXPECT_EQ(image->firstIndex, 1);
    EXPECT_EQ(image->lastIndex, 2);
    EXPECT_DOUBLE_EQ(image->totalTime, 2.0 / 25.0);
}

Edit::ObjectFrameSection layout(std::int32_t start, std::int32_t end)
{
    Edit::ObjectFrameSection frames;
    frames.start = start;
    frames.end = end;
    return frames;
}

TEST_F(InputMovieTimeTest, EdgesMoveThePlayPositionWithThem)
{
    Effect::MediaCacheGeneration::reset();
    movie->infoGeneration = Effect::MediaCacheGeneration::current();
    movie->hasVideo = 1;
    const auto plan = [&](std::int32_t kind, Edit::ObjectFrameSection before, Edit::ObjectFrameSection after,
                          bool fixed = false) { return movie->planRangeChange(kind, before, after, 30, 1, fixed); };

    // The left edge 15 frames right: point 0 moves on by half a second.
    setPoints(movie->position, L"移動無し", {2.0});
    auto change = plan(4, layout(100, 399), layout(115, 399));
    ASSERT_TRUE(change);
    EXPECT_DOUBLE_EQ(change->start, 2.5);
    EXPECT_EQ(change->trimFrames, 0);
    // Past the file's start: the object loses the frames before source time 0.
    setPoints(movie->position, L"移動無し", {0.5});
    change = plan(4, layout(100, 399), layout(70, 399));
    ASSERT_TRUE(change);
    EXPECT_DOUBLE_EQ(change->start, 0.0);
    EXPECT_EQ(change->trimFrames, 15);
    // Past the file's end on the right: 4 s too long at full speed.
    setPoints(movie->position, L"移動無し", {2.0});
    change = plan(5, layout(100, 399), layout(100, 459));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->trimFrames, 120);
    // Under 10 % nothing is trimmed, though 2 s run past the end here.
    setPoints(movie->speed, L"移動無し", {5.0});
    change = plan(5, layout(100, 399), layout(100, 6099));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->trimFrames, 0);
    setPoints(movie->speed, L"移動無し", {100.0});

    // A split under "再生範囲": the right part starts where the left part ends.
    setPoints(movie->position, L"再生範囲", {2.0, 0.0});
    change = plan(3, layout(100, 399), layout(200, 399));
    ASSERT_TRUE(change);
    EXPECT_NEAR(change->start, 2.0 + 100.0 / 30.0, 1e-12);
    EXPECT_DOUBLE_EQ(change->end, 10.0);
    change = plan(3, layout(100, 399), layout(100, 199));
    ASSERT_TRUE(change);
    EXPECT_DOUBLE_EQ(change->start, 2.0);
    EXPECT_NEAR(change->end, 2.0 + 100.0 / 30.0, 1e-12);
    // Dragging keeps a fixed play range when the edit setting says so; splits still follow.
    EXPECT_FALSE(plan(4, layout(100, 399), layout(115, 399), true));
    EXPECT_FALSE(plan(5, layout(100, 399), layout(100, 300), true));
    EXPECT_TRUE(plan(3, layout(100, 399), layout(200, 399), true));

    // Reverse play keeps its range's far end.
    setPoints(movie->position, L"再生範囲", {2.0, 4.0});
    setPoints(movie->speed, L"移動無し", {-100.0});
    change = plan(5, layout(100, 159), layout(100, 129));
    ASSERT_TRUE(change);
    EXPECT_DOUBLE_EQ(change->start, 3.0);
    EXPECT_DOUBLE_EQ(change->end, 4.0);
    change = plan(4, layout(100, 159), layout(130, 159));
    ASSERT_TRUE(change);
    EXPECT_DOUBLE_EQ(change->start, 2.0);
    EXPECT_DOUBLE_EQ(change->end, 3.0);

    // Cases where the position cannot follow.
    setPoints(movie->position, L"移動無し", {2.0});
    EXPECT_FALSE(plan(4, layout(100, 399), layout(115, 399)));
    setPoints(movie->speed, L"直線移動", {100.0, -100.0});
    setPoints(movie->position, L"再生範囲", {2.0, 4.0});
    EXPECT_FALSE(plan(4, layout(100, 399), layout(115, 399)));
    setPoints(movie->speed, L"移動無し", {100.0});
    movie->loop.value = true;
    EXPECT_FALSE(plan(4, layout(100, 399), layout(115, 399)));
    movie->loop.value = false;
    setPoints(movie->position, L"直線移動", {2.0, 4.0});
    EXPECT_FALSE(plan(4, layout(100, 399), layout(115, 399)));
    setPoints(movie->position, L"再生範囲", {2.0, 4.0});
    movie->hasVideo = 0;
    EXPECT_FALSE(plan(4, layout(100, 399), layout(115, 399)));
}

// A frame number entered while the property panel shows positions as frames: the time the row
// writes into the item lies in that frame of the source, not in the one before.
TEST_F(InputMovieTimeTest, AnEnteredFrameNumberStartsThatFrame)
{
    Effect::MediaCacheGeneration::reset();
    movie->infoGeneration = Effect::MediaCacheGeneration::current();
    movie->hasVideo = 1;
    for (const double rate : {24.0, 30000.0 / 1001.0, 30.0, 60.0}) {
        movie->frameRate = rate;
        std::vector<int> wrong;
        for (int shown = 1; shown <= 300; ++shown) {
            movie->position.setValueAt(movie->fromDisplayValue(shown), 0);
            const double stored = movie->position.getPointValueDouble(0);
            if (std::floor(stored * rate + 1e-9) != shown - 1 || movie->toDisplayValue(stored) != shown) {
                wrong.push_back(shown);
            }
        }
        EXPECT_TRUE(wrong.empty()) << rate << " fps: " << wrong.size() << " numbers, the first " << wrong.front();
    }
}

TEST_F(InputMovieTimeTest, ChosenFilesFitTheObjectToTheirLength)
{
    setPoints(movie->position, L"再生範囲", {0.0, 0.0});
    EXPECT_EQ(movie->getFitLength(30, 1), 300);
    EXPECT_EQ(movie->getFitLength(30000, 1001), 299);
    setPoints(movie->speed, L"移動無し", {50.0});
    EXPECT_EQ(movie->getFitLength(30, 1), 600);
    setPoints(movie->speed, L"移動無し", {-100.0});
    EXPECT_EQ(movie->getFitLength(30, 1), 300);
    setPoints(movie->speed, L"移動無し", {5.0});
    EXPECT_EQ(movie->getFitLength(30, 1), std::nullopt);
    setPoints(movie->speed, L"移動無し", {100.0});
    movie->loop.value = true;
    EXPECT_EQ(movie->getFitLength(30, 1), std::nullopt);
    movie->loop.value = false;
    setPoints(movie->speed, L"直線移動", {100.0, 200.0});
    EXPECT_EQ(movie->getFitLength(30, 1), std::nullopt);
    // A source shorter than a frame still gets one.
    setPoints(movie->speed, L"移動無し", {100.0});
    movie->totalTime = 0.01;
    EXPECT_EQ(movie->getFitLength(30, 1), 1);
}

TEST(InputMovieInfoTextTest, TooltipsListTheStreamsInTheirOrder)
{
    Effect::InputFileInfo movie;
    movie.video = true;
    movie.audio = true;
    movie.rate = 30;
    movie.scale = 1;
    movie.videoFrameCount = 3750;
    movie.width = 320;
    movie.height = 240;
    movie.pixelFormat = 107;
    movie.sampleRate = 44100;
    movie.audioSampleCount = 44100 * 125;
    movie.channelCount = 2;
    movie.audioFormatTag = 1;
    movie.bitsPerSample = 16;
    movie.readerName = L"AVI File Reader";
    EXPECT_EQ(Effect::InputMovieEffect::mediaInfoText(L"/m/clip.avi", &movie),
              L"/m/clip.avi\nTotalTime: 00:02:05\nVideo: 320 x 240 / 30fps / YUY2\n"
              L"Audio: 44.1khz / 2ch / PCM16bit\nPlugin: AVI File Reader");

    // A sound file is measured by its samples; an unknown format tag shows no kind.
    Effect::InputFileInfo sound = movie;
    sound.video = false;
    sound.audioFormatTag = 2;
    sound.sampleRate = 48000;
    sound.audioSampleCount = 48000 * 3;
    sound.channelCount = 1;
    sound.bitsPerSample = 32;
    EXPECT_EQ(Effect::InputMovieEffect::mediaInfoText(L"/m/a.wav", &sound),
              L"/m/a.wav\nTotalTime: 00:00:03\nAudio: 48khz / 1ch / 32bit\nPlugin: AVI File Reader");
    // Picture formats by name, unknown ones empty.
    movie.audio = false;
    movie.pixelFormat = 10;
    EXPECT_EQ(Effect::InputMovieEffect::mediaInfoText(L"x", &movie),
              L"x\nTotalTime: 00:02:05\nVideo: 320 x 240 / 30fps / RGBA64bit(WV64)\nPlugin: AVI File Reader");
    movie.pixelFormat = 28;
    EXPECT_EQ(Effect::InputMovieEffect::mediaInfoText(L"x", &movie),
              L"x\nTotalTime: 00:02:05\nVideo: 320 x 240 / 30fps / \nPlugin: AVI File Reader");
    EXPECT_EQ(Effect::InputMovieEffect::mediaInfoText(L"/m/broken.avi", nullptr), L"/m/broken.avi");

    Effect::InputFileInfo image;
    image.video = true;
    image.width = 1920;
    image.height = 1080;
    image.readerName = L"Image Reader";
    EXPECT_EQ(Effect::InputMovieEffect::imageInfoText(L"/m/img0001.png", &image, 120),
              L"/m/img0001.png\nImage: 1920 x 1080 (120 file) \nPlugin: Image Reader");
    EXPECT_EQ(Effect::InputMovieEffect::imageInfoText(L"/m/still.png", &image, -1),
              L"/m/still.png\nImage: 1920 x 1080 \nPlugin: Image Reader");
    EXPECT_EQ(Effect::InputMovieEffect::imageInfoText(L"/m/gone.png", nullptr, 120), L"/m/gone.png");
}

}  // namespace
