/*
 * Runs the movie, image, sound, scene and mask inputs against real image and audio caches whose
 * loaders read made-up files. A test registers files, places an object, calls the pre-input pass,
 * waits for the loaders and then looks at which cache name and frame or block was read. The hooks
 * record those reads under a mutex because loaders can work on other threads. Other tests send
 * effect events to the inputs and check how object length, play position, file path and undo steps
 * follow.
 */
#include "RegistryFixture.h"

#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "core/WorkerThread.h"
#include "effect/EffectEvent.h"
#include "effect/filter/BorderFilter.h"
#include "effect/filter/FrameLineFilter.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/object/AudioLoad.h"
#include "effect/object/ImageLoad.h"
#include "effect/object/MediaCacheGeneration.h"
#include "effect/object/MovieLoad.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "project/EditLock.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoHistory.h"
#include "project/undo/UndoService.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"
#include "render/VramCache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A file the fake input service knows: its picture and its sound tracks.
struct FakeFile {
    // Tests fill this by position, as in FakeFile{true, 300, 30, 1, 48000, 48000 * 10, 1}, so the
    // order of the fields must stay as it is.
    bool video = true;
    std::int32_t frames = 300;
    std::int32_t rate = 30;
    std::int32_t scale = 1;
    std::int32_t sampleRate = 48000;
    std::int64_t samples = 0;
    // Zero makes the file silent: asking for its audio stream finds no file, and getAudioInfo
    // fails.
    std::int32_t audioTracks = 0;
    bool multiTrack = false;
    // Sample index and track to value; the default is a ramp that tells every sample apart.
    std::function<float(std::int64_t, std::int32_t)> sample = [](std::int64_t i, std::int32_t track) {
        return static_cast<float>(i) / 1.0e6f + static_cast<float>(track);
    };
};

// The inputs over real media caches whose loaders read fake files: every
// frame and block the loaders ask for is kept, by its cache name.
class InputCacheFetchTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, the settings file is copied next, and start() follows, so
        // the settings are in place by the time it runs.
        RegistryFixture::SetUp();
        // The GPU images of the scene input read the shipped system settings.
        std::filesystem::copy_file(std::filesystem::path(std::getenv("QV_SOURCE_DIR")) / "data" / "system.conf",
                                   install / "system.conf");
        start();
        Effect::MediaCacheGeneration::reset();
        auto& effect = *effectHooks;
        // Stands in for opening a file. No value means that no reader takes the path for the
        // stream asked, which is how the tests get a file refused: an unknown path, a silent file
        // asked for sound, or a sound file asked for pictures.
        effect.getInputFile = [this](const std::wstring& path, int stream) -> std::optional<Effect::InputFileInfo> {
            const auto it = files.find(path);
            if (it == files.end() || (stream == Effect::InputStream::Audio && it->second.audioTracks == 0)
                || (stream == Effect::InputStream::Video && !it->second.video)) {
                return std::nullopt;
            }
            const FakeFile& f = it->second;
            Effect::InputFileInfo info;
            info.video = f.video;
            info.audio = f.audioTracks > 0;
            info.videoFrameCount = f.frames;
            info.rate = f.rate;
            info.scale = f.scale;
            info.multiTrack = f.multiTrack;
            info.videoTrackCount = f.video ? 1 : 0;
            info.audioTrackCount = f.audioTracks;
            info.audioSampleCount = f.samples;
            info.sampleRate = f.sampleRate;
            info.width = 4;
            info.height = 2;
            info.readerName = L"fake";
            return info;
        };
        effect.postStatusMessage = [this](const std::wstring& text) { footer.push_back(text); };
        auto& cache = *cacheHooks;
        // Track 0 keeps the plain path and track 1 of /m/two.avi becomes ":1/m/two.avi". The track
        // is written as one character, which find() and readAudio count on when they take the
        // prefix apart.
        cache.makeTrackName = [](const std::wstring& path, std::int32_t track) {
            return track == 0 ? path : std::wstring(1, L':') + static_cast<wchar_t>(L'0' + track) + path;
        };
        cache.timeToFrame = [this](const std::wstring& name, double time) {
            const FakeFile* f = find(name);
            // The small addition keeps a time just under a frame boundary from falling into the
            // frame before: 3 s at 30 fps must give 90, not 89. A name without pictures gives -1.
            return f && f->video ? static_cast<std::int32_t>(std::floor(time * f->rate / f->scale + 1e-6)) : -1;
        };
        cache.readVideo = [this](const std::wstring& name, std::int32_t frame) -> std::shared_ptr<Media::ImageBuffer> {
            // Guards the record, as this can run on a loader's thread.
            std::lock_guard lock(mutex);
            frameReads.emplace_back(name, frame);
            auto image = Media::ImageBuffer::makeShared(87, 1, 1, 0);
            // The one pixel carries the frame number in its four bytes, and frameNumberOf() reads
            // it back.
            std::memcpy(image->pixels.data, &frame, 4);
            return image;
        };
        // Returning false tells the audio cache that the name has no sound; rate and count are
        // then left alone.
        cache.getAudioInfo = [this](const std::wstring& name, std::int32_t& rate, std::int64_t& count) {
            const FakeFile* f = find(name);
            if (f == nullptr || f->audioTracks == 0) {
                return false;
            }
            rate = f->sampleRate;
            count = f->samples;
            return true;
        };
        cache.readAudio = [this](const std::wstring& name,
                                 std::int32_t block) -> std::shared_ptr<Media::AudioBlockBuffer> {
            const FakeFile* f = find(name);
            // Takes the track back out of a name such as ":1/m/two.avi"; a plain path is track 0.
            const std::int32_t track = name.size() > 1 && name[0] == L':' ? name[1] - L'0' : 0;
            {
                std::lock_guard lock(mutex);
                blockReads.emplace_back(name, block);
            }
            // A block is one second of the file's own rate, so block 1 starts at sample 48000 for
            // a 48 kHz file and at 44100 for a 44.1 kHz one.
            const std::int64_t first = std::int64_t(block) * f->sampleRate;
            if (f == nullptr || first >= f->samples) {
                return nullptr;
            }
            // The last block is cut at the end of the file. With 96000 samples at 48 kHz, blocks 0
            // and 1 are full and block 2 gives nothing.
            const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(f->sampleRate, f->samples - first));
            std::vector<float> interleaved(std::size_t(count) * 2);
            for (std::int32_t i = 0; i < count; ++i) {
                interleaved[std::size_t(i) * 2] = f->sample(first + i, track);
                // The right channel is the left one negated, so a swapped or doubled channel is
                // noticed.
                interleaved[std::size_t(i) * 2 + 1] = -f->sample(first + i, track);
            }
            return std::make_shared<Media::AudioBlockBuffer>(
                interleaved.data(), static_cast<std::uint32_t>(interleaved.size() * 4), 3, 32, 2);
        };
        // These factories are set before caches.emplace() makes the cache service, so that it
        // works with the real image, audio and VRAM caches.
        auto& make = *coreHooks;
        make.makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
        make.makeAudioCache = [] { return std::make_shared<Cache::AudioCache>(); };
        make.makeVramCache = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
        caches.emplace();
        scene = std::make_shared<Edit::Scene>(0, 0);
        // At 30 fps and 48 kHz one frame is 1600 samples and frame 30 is second 1; the expected
        // numbers in the tests rest on this.
        scene->videoRate = 30;
        scene->videoScale = 1;
        scene->audioRate = 48000;
    }

    void TearDown() override
    {
        // The caches go first. Their loaders call hooks that use the files, the mutex and the read
        // lists of this fixture, and those members are declared after caches, so plain destruction
        // would remove them earlier.
        caches.reset();
        RegistryFixture::TearDown();
    }

    // Takes a cache name with or without its track prefix. The name is a copy because the two
    // prefix characters are cut off before the lookup.
    const FakeFile* find(std::wstring name)
    {
        if (name.size() > 1 && name[0] == L':') {
            name = name.substr(2);
        }
        const auto it = files.find(name);
        // The pointer goes into a std::map, so adding further files does not move the entry.
        return it == files.end() ? nullptr : &it->second;
    }

    static Cache::ImageCache& imageCache()
    {
        return *System::Singleton<Cache::CacheService>::getInstance()->getImageCache();
    }

    // The per-object contexts of a frame of an object of the scene.
    Render::RenderVideoTargetObject videoAt(const std::shared_ptr<Edit::Object>& object, std::int32_t frame)
    {
        Render::RenderVideoTargetObject view;
        view.scene = scene.get();
        view.object = object;
        view.frame = frame;
        // The time is counted in frames of the scene, not seconds, and equals the frame number
        // here.
        view.time = frame;
        view.sectionTime = object->frame.getSectionTime(frame, frame);
        return view;
    }
    Render::RenderAudioTargetObject audioAt(const std::shared_ptr<Edit::Object>& object, std::int32_t frame)
    {
        Render::RenderAudioTargetObject context;
        context.scene = scene.get();
        context.object = object;
        context.frame = frame;
        context.time = frame;
        context.sectionTime = object->frame.getSectionTime(frame, frame);
        return context;
    }

    // An object of the scene on layer 0 whose input is the named effect.
    template <class Input>
    std::pair<std::shared_ptr<Edit::Object>, Input*> place(const wchar_t* effect, std::int32_t start, std::int32_t end)
    {
        // createObject returns the position within layer 0, which is then used to fetch the object
        // itself.
        const std::size_t at = scene->layers.createObject(effect, 0, start, end);
        auto object = scene->layers.findEntry(0)->objects.at(at);
        // The pointer is null when the first effect is not of the asked type, hence the check
        // after each place(). It belongs to the object and lives as long as the effect stays in
        // its list.
        return {object, dynamic_cast<Input*>(object->effects.list.front().get())};
    }

    void setPoints(Effect::EffectItemNumber& item, const wchar_t* name, const std::vector<double>& values)
    {
        // The movement decides how the points are read: a fixed value, a play range with a start
        // and an end, or a moving value.
        item.movement = ServiceHolder::getInstance()->findMovement(name).movement.get();
        // The list gets its size first, as setValueAt writes to a point by its index.
        item.points.assign(values.size(), 0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            item.setValueAt(values[i], static_cast<std::int32_t>(i));
        }
    }

    // Returns once the loaders have nothing left to do. Tests call it before they look at the
    // recorded reads, since a preload may still be running when the pre-input pass returns.
    void waitLoaders()
    {
        imageCache().waitIdle();
        if (auto* audio = System::Singleton<Cache::CacheService>::getInstance()->getAudioCache()) {
            audio->waitIdle();
        }
    }

    System::ScopedHooks<Effect::EffectHooks> effectHooks{Effect::effectHooks(), Effect::effectHooks()};
    System::ScopedHooks<Cache::MediaCacheHooks> cacheHooks{Cache::mediaCacheHooks()};
    System::ScopedHooks<System::CoreHooks> coreHooks{System::coreHooks(), System::coreHooks()};
    std::optional<System::Singleton<Cache::CacheService>> caches;
    std::map<std::wstring, FakeFile> files;
    // Held by the hooks while they add to frameReads or blockReads.
    std::mutex mutex;
    std::vector<std::pair<std::wstring, std::int32_t>> frameReads;
    std::vector<std::pair<std::wstring, std::int32_t>> blockReads;
    // Texts the inputs sent to the status line, in order.
    std::vector<std::wstring> footer;
    std::shared_ptr<Edit::Scene> scene;
};

std::int32_t frameNumberOf(const Media::ImageBuffer& image)
{
    std::int32_t number = 0;
    std::memcpy(&number, image.pixels.data, 4);
    return number;
}

TEST_F(InputCacheFetchTest, MovieFramesArePreloadedAndFetchedAtTheMappedTime)
{
    files[L"/m/f.avi"] = FakeFile{};
    auto [object, movie] = place<Effect::MovieLoad>(L"動画ファイル", 0, 299);
    ASSERT_NE(movie, nullptr);
    movie->file.path = L"/m/f.avi";
    // The movie starts at source second 2. Object frame 30 is 1 s later, so second 3 is shown,
    // which is frame 90 of the file.
    setPoints(movie->position, L"移動無し", {2.0});
    auto view = videoAt(object, 30);
    movie->preInputVideo(view);
    waitLoaders();
    ASSERT_EQ(frameReads.size(), 1u);
    EXPECT_EQ(frameReads[0], std::make_pair(std::wstring(L"/m/f.avi"), 90));
    // The pre-input pass filled the cache: the input's own lookup reads nothing more.
    const auto image = imageCache().getMovieFrame(L"/m/f.avi", 0, movie->getVideoTime(view));
    ASSERT_TRUE(image);
    EXPECT_EQ(frameNumberOf(*image), 90);
    // Still one read: the lookup found the preloaded frame.
    EXPECT_EQ(frameReads.size(), 1u);

    // Loop over 2 s to 4 s: frame 90 shows 3 s.
    movie->loop.value = 1;
    setPoints(movie->position, L"再生範囲", {2.0, 4.0});
    // 3 s into a range of 2 s leaves 1 s after one full pass, and 2 s + 1 s is source second 3.
    view = videoAt(object, 90);
    movie->preInputVideo(view);
    waitLoaders();
    EXPECT_EQ(frameReads.back(), std::make_pair(std::wstring(L"/m/f.avi"), 90));
}

TEST_F(InputCacheFetchTest, AStillImageIsPreloadedForTheVramCacheAndASequenceFileForItsFrame)
{
    const auto folder = root / "frames";
    std::filesystem::create_directories(folder);
    for (const char* name : {"img0005.png", "img0006.png", "img0007.png", "img0009.png", "img0010.png"}) {
        std::ofstream(folder / name) << "x";
        // One frame marks the file as a still picture.
        files[System::utf8ToWide((folder / name).string())] = FakeFile{true, 1};
    }
    auto [object, image] = place<Effect::ImageLoad>(L"画像ファイル", 0, 99);
    ASSERT_NE(image, nullptr);
    const std::wstring first = System::utf8ToWide((folder / "img0005.png").string());
    image->file.path = first;
    auto view = videoAt(object, 3);
    image->preInputVideo(view);
    waitLoaders();
    ASSERT_EQ(frameReads.size(), 1u);
    // A still image is read as frame 0 although the object is at its frame 3.
    EXPECT_EQ(frameReads[0], std::make_pair(first, 0));

    // Turned into a sequence the object lasts 6 frames and its fourth shows img0007.png
    // (img0008.png is missing).
    image->sequence.value = true;
    {
        Edit::EditLock lock;
        Edit::UpdateSection section(scene, lock);
        Effect::EffectEvent event;
        event.kind = 1;
        event.scope = &section;
        event.object = object.get();
        event.effect = object->effects.list.front();
        // The event tells the input which of its items changed; here the switch that turns the
        // still image into a sequence.
        event.argument.pointer = &image->sequence;
        EXPECT_TRUE(image->onEffectEvent(event));
    }
    // Numbers 5 to 10 make six frames, so an object that starts at 0 ends at 5, down from 99.
    EXPECT_EQ(object->frame.end, 5);
    view = videoAt(object, 3);
    const std::wstring seventh = System::utf8ToWide((folder / "img0007.png").string());
    EXPECT_EQ(image->sequenceFileAt(view), seventh);
    image->preInputVideo(view);
    waitLoaders();
    // Every file of a sequence is a picture of its own, so the frame asked of it is 0 and the path
    // is what moves on.
    EXPECT_EQ(frameReads.back(), std::make_pair(seventh, 0));
}

TEST_F(InputCacheFetchTest, AFakeTwoTrackReaderPlaysTrackOneForThree)
{
    FakeFile file;
    file.audioTracks = 2;
    file.multiTrack = true;
    file.samples = 48000 * 10;
    files[L"/m/two.avi"] = file;
    auto [object, movie] = place<Effect::MovieLoad>(L"動画ファイル", 0, 299);
    ASSERT_NE(movie, nullptr);
    movie->file.path = L"/m/two.avi";
    // Past the file's two tracks, which are counted from 0. updateItemVisibility() lowers the
    // maximum to 1, and the sound is then taken from track 1.
    movie->track.value = 3;
    movie->updateItemVisibility();
    EXPECT_EQ(movie->trackCount, 2);
    EXPECT_EQ(movie->track.maximum, 1);
    EXPECT_TRUE(movie->track.hasRow);
    EXPECT_EQ(movie->getAudioTrackInfo(1), 2);

    auto context = audioAt(object, 30);
    // No pre-input pass was run, so this call has to get the blocks by itself.
    const auto block = movie->inputAudio(context);
    ASSERT_TRUE(block);
    ASSERT_FALSE(blockReads.empty());
    // Not one block may come from the file under its plain name, which would be track 0.
    for (const auto& read : blockReads) {
        EXPECT_EQ(read.first, L":1/m/two.avi");
    }
    // Frame 30 is source second 1; its first sample is of track 1.
    EXPECT_NEAR(block->getChannelData(0)[0], 1.0f + 48000 / 1.0e6f, 1e-6f);
    EXPECT_NEAR(block->getChannelData(1)[0], -(1.0f + 48000 / 1.0e6f), 1e-6f);

    // One track: "トラック" is hidden and the file itself plays.
    files[L"/m/one.avi"] = FakeFile{true, 300, 30, 1, 48000, 48000 * 10, 1};
    movie->file.path = L"/m/one.avi";
    // The path was set directly, without an event, so the kept file information is made out of
    // date by hand and the next update looks the new file up.
    movie->infoGeneration = 0;
    movie->updateItemVisibility();
    EXPECT_FALSE(movie->track.hasRow);
    EXPECT_EQ(movie->track.maximum, 0);
    // Cleared so that the first entry below belongs to the new file.
    blockReads.clear();
    ASSERT_TRUE(movie->inputAudio(context));
    EXPECT_EQ(blockReads.front().first, L"/m/one.avi");
}

TEST_F(InputCacheFetchTest, SpeedMinusOneHundredPlaysTheSamplesReversed)
{
    FakeFile file;
    file.video = false;
    file.audioTracks = 1;
    // Two seconds, the same as the object's 60 frames at 30 fps.
    file.samples = 96000;
    files[L"/m/ramp.wav"] = file;
    auto [object, audio] = place<Effect::AudioLoad>(L"音声ファイル", 0, 59);
    ASSERT_NE(audio, nullptr);
    audio->file.path = L"/m/ramp.wav";
    // The play range is what gives reverse play an end to start from; a fixed position has a
    // single point.
    setPoints(audio->position, L"再生範囲", {0.0, 0.0});
    setPoints(audio->speed, L"移動無し", {-100.0});
    auto context = audioAt(object, 10);
    const auto reversed = audio->inputAudio(context);
    ASSERT_TRUE(reversed);
    // Each frame reads its span forwards from getAudioTime - getSpeedOffset and plays it last
    // sample first; reverse play starts one sample before the range end, so frame 10 plays
    // source samples 81598 down to 79999, and frame 11 goes on from 79998.
    const float* left = reversed->getChannelData(0);
    const float* right = reversed->getChannelData(1);
    // One scene frame is 48000 / 30 = 1600 samples. Neighbouring samples of the ramp differ by
    // 0.000001 and the tolerance is a tenth of that, so being off by one sample fails.
    for (std::int32_t i = 0; i < 1600; ++i) {
        const float want = static_cast<float>(81598 - i) / 1.0e6f;
        ASSERT_NEAR(left[i], want, 1e-7f) << i;
        ASSERT_NEAR(right[i], -want, 1e-7f) << i;
    }
    auto next = audioAt(object, 11);
    const auto following = audio->inputAudio(next);
    ASSERT_TRUE(following);
    // The frame before ended on 79999, so this start shows that no sample is repeated or left out
    // between two frames.
    EXPECT_NEAR(following->getChannelData(0)[0], 79998 / 1.0e6f, 1e-7f);
    // Forwards the same frame plays its span first sample first.
    setPoints(audio->speed, L"移動無し", {100.0});
    // The context is used again with the new speed. Frame 10 starts at 10 * 1600 = 16000 and its
    // last sample is 16000 + 1599 = 17599.
    const auto forward = audio->inputAudio(context);
    ASSERT_TRUE(forward);
    EXPECT_NEAR(forward->getChannelData(0)[0], 16000 / 1.0e6f, 1e-7f);
    EXPECT_NEAR(forward->getChannelData(0)[1599], 17599 / 1.0e6f, 1e-7f);
}

TEST_F(InputCacheFetchTest, A441KilohertzFilePlaysAtItsPitchInA48KilohertzScene)
{
    constexpr double kPi = 3.14159265358979323846;
    FakeFile file;
    file.video = false;
    file.audioTracks = 1;
    file.sampleRate = 44100;
    // Three seconds, matching the object's 90 frames, so second 1 lies well inside the file.
    file.samples = 44100 * 3;
    // 441 Hz: one period every 100 source samples.
    file.sample = [](std::int64_t i, std::int32_t) {
        return static_cast<float>(std::sin(2.0 * kPi * 441.0 * static_cast<double>(i) / 44100.0));
    };
    files[L"/m/tone.wav"] = file;
    auto [object, audio] = place<Effect::AudioLoad>(L"音声ファイル", 0, 89);
    ASSERT_NE(audio, nullptr);
    audio->file.path = L"/m/tone.wav";
    // Second 1 of the object is source sample 44100, not 48000: the position has to be converted
    // by the file's rate.
    auto context = audioAt(object, 30);
    const auto block = audio->inputAudio(context);
    ASSERT_TRUE(block);
    const float* left = block->getChannelData(0);
    // 1600 samples at 48 kHz from source second 1: still 441 Hz, so about 14.7 periods.
    for (std::int32_t i = 0; i < 1600; ++i) {
        // Without conversion the tone would sound at 441 * 48000 / 44100 = 480 Hz. The tolerance
        // is tight too: the sine moves by up to about 0.063 per source sample, so taking the
        // nearest one could miss by about 0.03.
        const double want = std::sin(2.0 * kPi * 441.0 * (1.0 + i / 48000.0));
        ASSERT_NEAR(left[i], want, 0.01) << i;
    }
}

TEST_F(InputCacheFetchTest, ChoosingAFileFitsTheObjectAndEdgesMoveThePlayPositionWithUndoRecords)
{
    files[L"/m/f.avi"] = FakeFile{};
    Edit::EditLock lock;
    System::Singleton<Undo::UndoService> undo;
    Undo::UndoHistory history;
    // The service points at a local history, which is detached again at the end of the test before
    // the history is destroyed.
    undo.getInstance()->setHistory(&history);
    auto [object, movie] = place<Effect::MovieLoad>(L"動画ファイル", 30, 129);
    ASSERT_NE(movie, nullptr);
    std::shared_ptr<Effect::EffectBase> effect = object->effects.list.front();
    // Sends one event within an update section of its own. The section closes when the lambda
    // returns, and the step count checked after the first two calls goes up by one per call.
    const auto send = [&](std::int32_t kind, Effect::EffectEvent::Argument argument) {
        Edit::UpdateSection section(scene, lock);
        Effect::EffectEvent event;
        event.kind = kind;
        event.scope = &section;
        event.object = object.get();
        event.effect = effect;
        event.argument = argument;
        return effect->onEffectEvent(event);
    };
    Effect::EffectEvent::Argument item{};
    item.pointer = &movie->file;
    // The path is set first and the event sent after it, since the event names the item that has
    // already changed.
    movie->file.path = L"/m/f.avi";
    EXPECT_TRUE(send(1, item));
    EXPECT_EQ(object->frame.start, 30);
    // The file has 300 frames at the scene's rate, so the object runs from 30 to 30 + 300 - 1 =
    // 329 and its start stays.
    EXPECT_EQ(object->frame.end, 329);
    EXPECT_EQ(history.steps.size(), 1u);
    // The fake movie has no audio track, so no sound is asked along with it.
    EXPECT_EQ(movie->withAudio.value, 0);

    // The left edge 15 frames to the right: point 0 moves by 0.5 s.
    object->frame.start = 45;
    Effect::EffectEvent::Argument previous{};
    // The edge has already been moved when this event is sent, so the former start travels in the
    // argument: 45 - 30 = 15 frames, or 0.5 s at 30 fps.
    previous.integer = 30;
    EXPECT_TRUE(send(4, previous));
    EXPECT_NEAR(movie->getPointTime(0), 0.5, 1e-9);
    EXPECT_EQ(history.steps.size(), 2u);

    // 30 frames left, 15 past the file's start: the object is shortened to start at source
    // time 0, its end kept.
    object->frame.start = 15;
    previous.integer = 45;
    // Moving left by 30 frames takes 1 s off the position: 0.5 - 1 = -0.5 s, which the file does
    // not have. These 0.5 s are 15 frames, so the start goes from 15 to 30 and the position stops
    // at 0.
    EXPECT_TRUE(send(4, previous));
    EXPECT_NEAR(movie->getPointTime(0), 0.0, 1e-9);
    EXPECT_EQ(object->frame.start, 30);
    EXPECT_EQ(object->frame.end, 329);

    // A file no reader takes is cleared and the footer says so.
    movie->file.path = L"/m/notes.txt";
    // The path is not among the registered files, so the lookup gives nothing and the event
    // reports failure.
    EXPECT_FALSE(send(1, item));
    EXPECT_EQ(movie->file.path, L"");
    // Comparing the whole list also shows that the earlier steps posted no message.
    EXPECT_EQ(footer, std::vector<std::wstring>{L"このファイルには対応していません"});
    // The service must not keep a pointer to the history, which is destroyed before the service's
    // own holder is.
    undo.getInstance()->setHistory(nullptr);
}

TEST_F(InputCacheFetchTest, TheSpeedFitsTheLengthAndADroppedFileIsAdopted)
{
    files[L"/m/f.avi"] = FakeFile{};
    Edit::EditLock lock;
    auto [object, movie] = place<Effect::MovieLoad>(L"動画ファイル", 0, 99);
    ASSERT_NE(movie, nullptr);
    std::shared_ptr<Effect::EffectBase> effect = object->effects.list.front();
    const auto send = [&](std::int32_t kind, Effect::EffectEvent::Argument argument) {
        Edit::UpdateSection section(scene, lock);
        Effect::EffectEvent event;
        event.kind = kind;
        event.scope = &section;
        event.object = object.get();
        event.effect = effect;
        event.argument = argument;
        return effect->onEffectEvent(event);
    };
    std::wstring dropped = L"/m/f.avi";
    Effect::EffectEvent::Argument path{};
    // For this event the argument points at the path string itself, not at an item, so the string
    // has to live until the call returns.
    path.pointer = &dropped;
    EXPECT_TRUE(send(2, path));
    EXPECT_EQ(movie->file.path, L"/m/f.avi");
    // Adopting the file also fits the length: 300 frames from 0 end at 299.
    EXPECT_EQ(object->frame.end, 299);

    setPoints(movie->speed, L"移動無し", {200.0});
    Effect::EffectEvent::Argument item{};
    item.pointer = &movie->speed;
    EXPECT_TRUE(send(1, item));
    // At double speed the 300 source frames take 150 object frames, 0 to 149.
    EXPECT_EQ(object->frame.end, 149);
    // Under 10 % the length stays.
    setPoints(movie->speed, L"移動無し", {5.0});
    // At 5 % the movie would need 6000 frames. The event returns false and the length of the last
    // fit is kept.
    EXPECT_FALSE(send(1, item));
    EXPECT_EQ(object->frame.end, 149);

    // The tooltip names the file's streams and reader.
    std::vector<std::wstring> tips;
    effectHooks->showToolTip = [&](const std::wstring& text) { tips.push_back(text); };
    EXPECT_TRUE(send(100, {}));
    ASSERT_EQ(tips.size(), 1u);
    // Nine characters: the eight of the path and the line break after it. What follows is left
    // open here.
    EXPECT_EQ(tips[0].substr(0, 9), L"/m/f.avi\n");
}

TEST_F(InputCacheFetchTest, UndoPuttingBackAnotherFirstFileScansTheSequenceAgain)
{
    const auto folder = root / "undo";
    std::filesystem::create_directories(folder);
    for (const char* name : {"img0005.png", "img0006.png", "b01.png", "b02.png"}) {
        // The files are not registered with the fake reader. The scan goes by the names in the
        // folder, so the dummy content is enough.
        std::ofstream(folder / name) << "x";
    }
    auto [object, image] = place<Effect::ImageLoad>(L"画像ファイル", 0, 99);
    ASSERT_NE(image, nullptr);
    image->sequence.value = true;
    image->file.path = System::utf8ToWide((folder / "img0005.png").string());
    ASSERT_TRUE(image->updateMediaInfo());
    EXPECT_EQ(image->firstIndex, 5);
    // Undo restores the item values and marks the effect; the information generation stays.
    image->file.path = System::utf8ToWide((folder / "b01.png").string());
    // With the information generation unchanged, this mark is what tells the input to look at its
    // file again.
    image->changed = true;
    ASSERT_TRUE(image->updateMediaInfo());
    // The update takes the mark back, so the scan is not repeated at the next call.
    EXPECT_FALSE(image->changed);
    EXPECT_EQ(image->firstIndex, 1);
    EXPECT_EQ(image->lastIndex, 2);
}

}  // namespace

namespace {

TEST_F(InputCacheFetchTest, TheMediaFileItemChoosesThroughThePickerAndQueuesItsFrames)
{
    // Has to be set before the item is made, as the item's filter is checked right after its
    // construction. The lengths are given because the text contains zero characters; without them
    // the string would end at the first one.
    effectHooks->inputFilter = [](const std::wstring& category) {
        return category == L"ImageFile" ? std::wstring(L"ImageFile (*.png)\0*.png\0", 24)
                                        : std::wstring(L"VideoFile (*.avi)\0*.avi\0", 24);
    };
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemMediaFile item(owner, L"画像");
    // The parts for images and for movies are joined in this order, 24 + 24 characters, with their
    // inner zeros kept.
    EXPECT_EQ(item.filter, std::wstring(L"ImageFile (*.png)\0*.png\0VideoFile (*.avi)\0*.avi\0", 48));
    std::wstring offered;
    effectHooks->selectOpenFile = [&](std::wstring& path, const std::wstring& filter) {
        offered = filter;
        path = L"/m/loop.avi";
        return true;
    };
    ASSERT_TRUE(item.chooseFile());
    EXPECT_EQ(offered, item.filter);
    EXPECT_EQ(item.path, L"/m/loop.avi");
    effectHooks->selectOpenFile = [](std::wstring&, const std::wstring&) { return false; };
    // A cancelled dialog returns false and leaves the path chosen before.
    EXPECT_FALSE(item.chooseFile());
    EXPECT_EQ(item.path, L"/m/loop.avi");

    // A looped movie of 2.5 s on an object at 7 s after its start shows the frame at 2 s.
    files[L"/m/loop.avi"] = FakeFile{true, 75};
    auto object = std::make_shared<Edit::Object>(0, 100, 500);
    // The object starts at 100, so frame 310 is 210 frames or 7 s into it. Two passes of the movie
    // take 5 s, which leaves 2 s, or frame 60.
    auto view = videoAt(object, 100 + 7 * 30);
    item.requestPreload(view, true);
    waitLoaders();
    EXPECT_EQ(item.frameCount, 75);
    ASSERT_EQ(frameReads.size(), 1u);
    EXPECT_EQ(frameReads.back(), std::make_pair(std::wstring(L"/m/loop.avi"), 60));
    // Without the loop the time runs past the movie's end (the reader's last frame then shows).
    item.requestPreload(view, false);
    waitLoaders();
    // 7 s at 30 fps is frame 210, which is asked for although the movie has 75.
    EXPECT_EQ(frameReads.back(), std::make_pair(std::wstring(L"/m/loop.avi"), 210));

    // A still image is queued for the VRAM cache through the image cache; a named buffer queues nothing.
    files[L"/m/still.png"] = FakeFile{true, 1};
    item.setFilePath(L"/m/still.png");
    item.requestPreload(view, true);
    waitLoaders();
    EXPECT_EQ(frameReads.back(), std::make_pair(std::wstring(L"/m/still.png"), 0));
    item.fromString("*buffer");
    // The count before the call; a source that queues nothing must leave it alone.
    const auto reads = frameReads.size();
    item.requestPreload(view, true);
    waitLoaders();
    EXPECT_EQ(item.frameCount, 1);
    EXPECT_EQ(frameReads.size(), reads);
    // Nor does the root scene.
    item.setFilePath(L"");
    // The path is emptied first, so that the scene number is the source left to the item.
    item.sceneId = 0;
    item.requestPreload(view, true);
    EXPECT_EQ(frameReads.size(), reads);
    EXPECT_EQ(item.getImage(view, true), nullptr);
}

// The border and the frame line queue their movie pattern looping over its own length: on an
// object at 7 s after its start, a movie of 2.5 s shows its frame at 2 s, one of 3 s at 1 s.
TEST_F(InputCacheFetchTest, ThePatternsOfTheBorderAndTheFrameLineLoop)
{
    files[L"/m/a.avi"] = FakeFile{true, 75};
    files[L"/m/b.avi"] = FakeFile{true, 90};
    auto object = std::make_shared<Edit::Object>(0, 100, 500);
    // The same 7 s as in the picker test. 7 - 2 * 2.5 = 2 s gives frame 60 of the first movie, and
    // 7 - 2 * 3 = 1 s gives frame 30 of the second.
    auto view = videoAt(object, 100 + 7 * 30);
    auto border = std::make_shared<Effect::BorderFilter>();
    auto frame = std::make_shared<Effect::FrameLineFilter>();
    border->pattern.setFilePath(L"/m/a.avi");
    frame->pattern.setFilePath(L"/m/b.avi");
    border->preInputVideo(view);
    // Waiting between the two passes fixes the order of the reads, which the checks by index below
    // need.
    waitLoaders();
    frame->preInputVideo(view);
    waitLoaders();
    ASSERT_EQ(frameReads.size(), 2u);
    EXPECT_EQ(frameReads[0], std::make_pair(std::wstring(L"/m/a.avi"), 60));
    EXPECT_EQ(frameReads[1], std::make_pair(std::wstring(L"/m/b.avi"), 30));
}

}  // namespace

namespace {

TEST_F(InputCacheFetchTest, TheYuvMenuOffersTheColourSpacesAndTheRangeButForZr48)
{
    auto [object, movie] = place<Effect::MovieLoad>(L"動画ファイル", 0, 99);
    ASSERT_NE(movie, nullptr);
    // Space 2 is the second of the names passed in, since the menu puts the automatic choice
    // before them at 0. Range 1 is the second range entry.
    movie->yuv.colorSpace = 2;
    movie->yuv.colorRange = 1;
    std::vector<std::pair<std::int32_t, std::int32_t>> chosen;
    auto entries = movie->yuvMenuEntries({L"BT.601", L"BT.709"}, [&](std::int32_t space, std::int32_t range) {
        chosen.emplace_back(space, range);
    });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].caption, L"YUV色空間");
    ASSERT_EQ(entries[0].children.size(), 3u);
    EXPECT_EQ(entries[0].children[0].caption, L"自動");
    EXPECT_EQ(entries[0].children[2].caption, L"BT.709");
    EXPECT_TRUE(entries[0].children[2].checked);
    EXPECT_FALSE(entries[0].children[0].checked);
    EXPECT_TRUE(entries[0].children[1].radio);
    EXPECT_EQ(entries[1].caption, L"YUVレンジ");
    ASSERT_EQ(entries[1].children.size(), 2u);
    EXPECT_EQ(entries[1].children[0].caption, L"Limited");
    EXPECT_TRUE(entries[1].children[1].checked);
    EXPECT_TRUE(entries[1].enabled);
    // Each command passes both values on: the one chosen and the one in force for the other menu.
    // Space 1 comes with the current range 1, and range 0 with the current space 2. The second
    // pair also shows that the first command did not change the movie itself.
    entries[0].children[1].command();
    entries[1].children[0].command();
    EXPECT_EQ(chosen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}, {2, 0}}));

    movie->isZR48 = 1;
    entries = movie->yuvMenuEntries({L"BT.601"}, [](std::int32_t, std::int32_t) {});
    // The range entry is switched off together with its children; it stays in the menu.
    EXPECT_FALSE(entries[1].enabled);
    EXPECT_FALSE(entries[1].children[0].enabled);

    // The menu goes to the window layer through the effect hooks.
    std::vector<Effect::PopupMenuEntry> shown;
    // The hook just keeps the list, so no command is run by showing the menu.
    effectHooks->showPopupMenu = [&](const std::vector<Effect::PopupMenuEntry>& list) { shown = list; };
    movie->showYuvMenu(object->effects.list.front());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, L"YUV色空間");
}

TEST_F(InputCacheFetchTest, ASplitUnderThePlayRangeGivesTheRightPartTheRangeWhereTheLeftEnded)
{
    files[L"/m/f.avi"] = FakeFile{};
    Edit::EditLock lock;
    // The object before the split, 0 to 299. It has no effects, so its frame span is what it has
    // to offer the event.
    auto source = std::make_shared<Edit::Object>(0, 0, 299);
    auto [right, movie] = place<Effect::MovieLoad>(L"動画ファイル", 100, 299);
    ASSERT_NE(movie, nullptr);
    movie->file.path = L"/m/f.avi";
    // The range covers the whole source object, 10 s over 300 frames at normal speed.
    setPoints(movie->position, L"再生範囲", {0.0, 10.0});
    const auto send = [&](const std::shared_ptr<Edit::Object>& piece) {
        Edit::UpdateSection section(scene, lock);
        Effect::EffectEvent event;
        event.kind = 3;
        event.scope = &section;
        event.object = piece.get();
        event.effect = piece->effects.list.front();
        // For a split the argument points at the object that was divided. The same event goes to
        // both pieces, and where a piece lies within the source decides which end of its range
        // moves.
        event.argument.pointer = source.get();
        return event.effect->onEffectEvent(event);
    };
    EXPECT_TRUE(send(right));
    // The right piece starts 100 frames in, 100 / 30 = 3.33 s of the range, and keeps the end at
    // 10 s.
    EXPECT_NEAR(movie->getPointTime(0), 100.0 / 30.0, 1e-3);
    EXPECT_NEAR(movie->getPointTime(1), 10.0, 1e-3);

    auto [left, first] = place<Effect::MovieLoad>(L"動画ファイル", 400, 499);
    // The frames are written directly, turning the object placed at 400 into the left piece, 0 to
    // 99.
    left->frame.start = 0;
    left->frame.end = 99;
    first->file.path = L"/m/f.avi";
    setPoints(first->position, L"再生範囲", {0.0, 10.0});
    EXPECT_TRUE(send(left));
    EXPECT_NEAR(first->getPointTime(0), 0.0, 1e-3);
    // The left piece ends where the right one starts, so nothing is played twice and nothing is
    // lost at the cut.
    EXPECT_NEAR(first->getPointTime(1), 100.0 / 30.0, 1e-3);
}

}  // namespace

namespace {

TEST_F(InputCacheFetchTest, TheSequenceTooltipCountsItsFilesThroughTheWindowHook)
{
    const auto folder = root / "hd";
    std::filesystem::create_directories(folder);
    for (int i = 1; i <= 120; ++i) {
        char name[32];
        // Four digits with leading zeros: img0001.png to img0120.png, one unbroken sequence.
        std::snprintf(name, sizeof name, "img%04d.png", i);
        std::ofstream(folder / name) << "x";
    }
    const std::wstring first = System::utf8ToWide((folder / "img0001.png").string());
    // Replaces the fixture's lookup, so whatever path is asked is a picture of 1920 x 1080 and the
    // registered files are not used.
    effectHooks->getInputFile = [](const std::wstring&, int) -> std::optional<Effect::InputFileInfo> {
        Effect::InputFileInfo info;
        info.video = true;
        info.width = 1920;
        info.height = 1080;
        info.readerName = L"Image reader";
        return info;
    };
    std::vector<std::wstring> tips;
    effectHooks->showToolTip = [&](const std::wstring& text) { tips.push_back(text); };
    auto [object, image] = place<Effect::ImageLoad>(L"画像ファイル", 0, 99);
    ASSERT_NE(image, nullptr);
    Effect::EffectEvent event;
    // The tooltip event is sent without an update section or an argument, as it changes nothing in
    // the project.
    event.kind = 100;
    event.object = object.get();
    // With no file chosen the event still counts as handled, though no tooltip is shown.
    EXPECT_TRUE(image->onEffectEvent(event));
    EXPECT_TRUE(tips.empty()) << "no file, no tooltip";
    image->file.path = first;
    EXPECT_TRUE(image->onEffectEvent(event));
    image->sequence.value = true;
    EXPECT_TRUE(image->onEffectEvent(event));
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0], first + L"\nImage: 1920 x 1080 \nPlugin: Image reader");
    // The count comes from the sequence being scanned on the way to the tooltip; the test itself
    // asks for no scan.
    EXPECT_EQ(tips[1], first + L"\nImage: 1920 x 1080 (120 file) \nPlugin: Image reader");
}

}  // namespace

namespace {

TEST_F(InputCacheFetchTest, TheSoundInputTakesOnlyFilesWithSoundAndPlacesItsWaveform)
{
    files[L"/m/silent.avi"] = FakeFile{};
    FakeFile sound;
    sound.video = false;
    sound.audioTracks = 1;
    sound.samples = 48000 * 4;
    files[L"/m/s.wav"] = sound;
    Edit::EditLock lock;
    auto [object, audio] = place<Effect::AudioLoad>(L"音声ファイル", 0, 9);
    ASSERT_NE(audio, nullptr);
    // Sets the path and then reports the file item as changed, in the order the input expects: by
    // the time of the event the new path is already there.
    const auto choose = [&](const std::wstring& path) {
        audio->file.path = path;
        Edit::UpdateSection section(scene, lock);
        Effect::EffectEvent event;
        event.kind = 1;
        event.scope = &section;
        event.object = object.get();
        event.effect = object->effects.list.front();
        event.argument.pointer = &audio->file;
        return audio->onEffectEvent(event);
    };
    // The file exists but has no audio track, so it is refused for the sound stream, its path is
    // cleared and the status line says so.
    EXPECT_FALSE(choose(L"/m/silent.avi"));
    EXPECT_EQ(audio->file.path, L"");
    EXPECT_EQ(footer, std::vector<std::wstring>{L"このファイルには対応していません"});
    EXPECT_TRUE(choose(L"/m/s.wav"));
    // 4 s of sound at 30 fps are 120 frames, 0 to 119. The object had ten.
    EXPECT_EQ(object->frame.end, 119);
    auto view = videoAt(object, 45);
    // Frame 45 is 1.5 s; at 128 positions a second that is 192.
    EXPECT_DOUBLE_EQ(audio->getWaveformPosition(view), 1.5 * 128);
    // Past the sound's end nothing is read.
    auto context = audioAt(object, 130);
    // Frame 130 is more than 4.3 s in, and the sound has 4 s.
    EXPECT_EQ(audio->inputAudio(context), nullptr);
}

}  // namespace

#include "core/EventService.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemMaskSelect.h"
#include "effect/object/SceneLoad.h"
#include "media/Direct3DService.h"
#include "render/AudioCache.h"

#include <future>
#include <thread>
#include "project/EditService.h"

namespace {

TEST_F(InputCacheFetchTest, TheMaskItemReadsItsTextsAndQueuesScenesAtFittedTimes)
{
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    auto other = edit.getInstance()->project.getOrCreateScene(1);
    other->name = L"場面.png";
    other->videoRate = 30;
    other->videoScale = 1;
    other->layers.lastFrame = 299;  // 10 s
    // Describes scene 1 to the caches, which know it as "*1"; for other names it reports that
    // there is no such scene.
    cacheHooks->findScene = [](const std::wstring& name, Cache::SceneMediaInfo& info) {
        info.rate = 30;
        info.scale = 1;
        info.lastFrame = 299;
        return name == L"*1";
    };
    // Frames rendered from a scene go into the same list as frames read from files, so the checks
    // below treat both alike.
    cacheHooks->renderSceneFrame = [this](const std::wstring& name, std::int32_t frame) {
        std::lock_guard lock(mutex);
        frameReads.emplace_back(name, frame);
        return Media::ImageBuffer::makeShared(87, 1, 1, 0);
    };

    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemCheck fit(owner, L"シーンの長さを合わせる", false, true);
    // The item holds on to the check box, so setting fit.value later changes how it maps the time.
    Effect::EffectItemMaskSelect item(owner, L"マスクの種類", &fit);
    EXPECT_EQ(item.typeCode, Effect::EffectItemType::MaskSelect);
    EXPECT_EQ(item.toString(), "円");
    const struct {
        const char* text;
        std::int32_t figure;
        std::int32_t scene;
        const wchar_t* path;
        const char* written;
    } rows[] = {
        {"四角形", 2, -1, L"", "四角形"},
        // A scene's name wins over a file name of the same spelling.
        {"場面.png", -1, 1, L"", "場面.png"},
        {"*buffer", -1, -1, L"*buffer", "*buffer"},
        {"/m/mask.png", -1, -1, L"/m/mask.png", "/m/mask.png"},
        // Neither a figure, a scene, a "." nor a leading "*": the source stays.
        {"円形", -1, -1, L"/m/mask.png", "/m/mask.png"},
        {"", -1, -1, L"/m/mask.png", "/m/mask.png"},
        {"円", 1, -1, L"", "円"},
    };
    // The rows share one item and must run in this order. "円形" and the empty text change nothing,
    // so they expect the path left by the row before them.
    for (const auto& row : rows) {
        item.fromString(row.text);
        // A text that is accepted sets one of figure, scene and path and resets the other two, so
        // the three are checked together.
        EXPECT_EQ(item.figureIndex, row.figure) << row.text;
        EXPECT_EQ(item.sceneId, row.scene) << row.text;
        EXPECT_EQ(item.path, row.path) << row.text;
        EXPECT_EQ(item.toString(), row.written) << row.text;
    }
    // An empty path leaves a mask as it is; a scene the project lacks gives the first figure.
    item.setFilePath(L"");
    EXPECT_EQ(item.figureIndex, 1);
    item.setScene(7);
    EXPECT_EQ(item.toString(), "背景");
    // Written directly to get an index that the setters would not give. Turning it into text
    // throws instead of writing something wrong to a file.
    item.figureIndex = 99;
    try {
        (void)item.toString();
        ADD_FAILURE() << "an unlisted figure was written";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
    const std::unique_ptr<Effect::EffectItem> copy = item.clone();
    // Copying works by the stored fields, so it does so even with the unlisted figure still set.
    EXPECT_TRUE(copy->equals(item));

    // A 5 s object; at 2 s after its start.
    auto object = std::make_shared<Edit::Object>(0, 30, 179);
    const auto view = videoAt(object, 30 + 60);
    // Tells what one preload caused, or "none" when nothing was read. A frame already in the cache
    // would also give "none", so the cases that expect a read use different frames, 60 and 120.
    const auto queued = [&] {
        const std::size_t before = frameReads.size();
        item.requestPreload(view);
        waitLoaders();
        return frameReads.size() > before ? frameReads.back() : std::make_pair(std::wstring(L"none"), -1);
    };
    // A figure and a scene together: the scene shows.
    item.figureIndex = 1;
    item.sceneId = 1;
    EXPECT_EQ(queued(), std::make_pair(std::wstring(L"*1"), 60));
    // Stretched over the object, the 10 s scene plays at double speed.
    fit.value = true;
    // 2 s of the object at twice the speed is 4 s of the scene, frame 120.
    EXPECT_EQ(queued(), std::make_pair(std::wstring(L"*1"), 120));
    // The root scene never gives an image; a figure or a named buffer queues nothing.
    item.sceneId = 0;
    // No image and nothing queued, since a scene drawn as its own mask would have no end.
    EXPECT_EQ(queued().second, -1);
    EXPECT_EQ(item.getImage(view, 16, 16), nullptr);
    item.fromString("*buffer");
    EXPECT_EQ(queued().second, -1);
    EXPECT_EQ(item.getImage(view, 16, 16), nullptr);
    item.fromString("円");
    EXPECT_EQ(queued().second, -1);
}

// A scene object reads its scene's frames and sound from the caches under the scene's
// cache name; rendering happens on the caches' loader, never inside the input.
TEST_F(InputCacheFetchTest, ASceneObjectTakesItsSceneFromTheCachesWithoutWaiting)
{
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    // The frames become GPU images; rendered in the device's own format, they need no conversion.
    System::Singleton<Media::Direct3DService> direct3d;
    auto other = edit.getInstance()->project.getOrCreateScene(1);
    other->name = L"挿入";
    other->videoRate = 30;
    other->videoScale = 1;
    other->width = 640;
    other->height = 360;
    other->layers.lastFrame = 299;  // 10 s
    // Read by the hook below through a reference, so the test can switch the output on and off in
    // the middle.
    bool output = false;
    cacheHooks->isOutputRunning = [&output] { return output; };
    cacheHooks->findScene = [](const std::wstring& name, Cache::SceneMediaInfo& info) {
        info.rate = 30;
        info.scale = 1;
        info.lastFrame = 299;
        info.audioRate = 48000;
        // Both names stand for the same scene: "*1" for the preview and "*1*" during an output.
        return name == L"*1" || name == L"*1*";
    };
    // The render of a frame holds until released, and says when it started.
    std::promise<void> release;
    // Shared, because the render hook waits on it for each frame. Once released, later renders
    // pass straight through.
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> rendering;
    cacheHooks->renderSceneFrame = [this, released, &rendering](const std::wstring& name, std::int32_t frame) {
        {
            std::lock_guard lock(mutex);
            frameReads.emplace_back(name, frame);
            // A promise can be set once, and a second set_value would throw, so just the first
            // render reports.
            if (frameReads.size() == 1) {
                rendering.set_value();
            }
        }
        released.wait();
        // Made in the device's format and one pixel in size, so that the picture can go to the GPU
        // as it is.
        auto image = Media::ImageBuffer::makeShared(Media::Direct3DService::Get().pixelFormat, 1, 1, 0);
        std::memcpy(image->pixels.data, &frame, 4);
        return image;
    };
    cacheHooks->createSceneAudioBlock = [](const std::wstring&, std::int32_t,
                                           const std::function<void(std::shared_ptr<Media::AudioBlockBuffer>)>& done) {
        // 96000 floats are 48000 samples in two channels, one second at the scene's rate. The
        // block is handed to the callback before the hook returns.
        std::vector<float> interleaved(96000, 0.25f);
        done(std::make_shared<Media::AudioBlockBuffer>(interleaved.data(),
                                                       static_cast<std::uint32_t>(interleaved.size() * 4), 3, 32, 2));
    };

    auto [object, input] = place<Effect::SceneLoad>(L"シーン", 0, 99);
    ASSERT_NE(input, nullptr);
    // The scene is played from its second 2 on, so object frame 30 shows second 3, frame 90 of the
    // scene.
    setPoints(input->position, L"移動無し", {2.0});
    // No scene: nothing, and the effect's own name.
    auto view = videoAt(object, 30);
    input->preInputVideo(view);
    EXPECT_EQ(input->inputVideo(view), nullptr);
    EXPECT_EQ(input->getDisplayName(), L"シーン");
    EXPECT_EQ(input->getSourceSize(), 0u);

    input->scene.value = 1;
    EXPECT_EQ(input->getDisplayName(), L"挿入");
    // Height in the upper 16 bits and width in the lower 16.
    EXPECT_EQ(input->getSourceSize(), (360u << 16) | 640u);
    EXPECT_EQ(input->sceneFileName(), L"*1");
    // Nothing asked for yet: the input renders nothing and answers at once.
    EXPECT_EQ(input->inputVideo(view), nullptr);
    // Asking the input for a picture must not start a render; that is left to the pre-input pass.
    EXPECT_TRUE(frameReads.empty());
    // The pre-input pass renders on its own thread; while it holds, the input of another
    // frame answers at once with nothing.
    std::thread preInput([&] { input->preInputVideo(view); });
    // Makes sure that the render has begun and is being held before the other frame is asked for.
    rendering.get_future().wait();
    auto later = videoAt(object, 31);
    EXPECT_EQ(input->inputVideo(later), nullptr);
    release.set_value();
    // The frame is in the cache once the pre-input pass has returned, so the next lookup needs no
    // further wait.
    preInput.join();
    const auto shown = input->inputVideo(view);
    ASSERT_NE(shown, nullptr);
    // One pixel, the size of the cached picture, and not the scene's 640.
    EXPECT_EQ(shown->width, 1u);
    ASSERT_EQ(frameReads.size(), 1u);
    EXPECT_EQ(frameReads[0], std::make_pair(std::wstring(L"*1"), 90));

    // During a file output the scene is cached apart; the preview's entry stays.
    output = true;
    EXPECT_EQ(input->sceneFileName(), L"*1*");
    input->preInputVideo(view);
    waitLoaders();
    ASSERT_EQ(frameReads.size(), 2u);
    // The same frame 90 is rendered again, because the output's name has no entry of its own yet.
    EXPECT_EQ(frameReads[1], std::make_pair(std::wstring(L"*1*"), 90));
    EXPECT_NE(imageCache().getMovieFrame(L"*1", 0, 3.0), nullptr);
    // The mask item's scene takes the same name.
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemCheck fit(owner, L"シーンの長さを合わせる", false, true);
    Effect::EffectItemMaskSelect mask(owner, L"マスクの種類", &fit);
    mask.sceneId = 1;
    // The mask's check box is off, so object frame 60 is second 2 of the scene and its frame 60.
    mask.requestPreload(videoAt(object, 60));
    waitLoaders();
    ASSERT_EQ(frameReads.size(), 3u);
    EXPECT_EQ(frameReads[2], std::make_pair(std::wstring(L"*1*"), 60));
    // The sound below is asked for under the preview's name again.
    output = false;

    // Its sound comes through the audio cache under the same name.
    auto sound = audioAt(object, 30);
    input->preInputAudio(sound);
    waitLoaders();
    const auto block = input->inputAudio(sound);
    ASSERT_NE(block, nullptr);
    EXPECT_FLOAT_EQ(block->getChannelData(0)[0], 0.25f);

    // A deleted scene: no picture and no sound.
    edit.getInstance()->project.scenes.erase(1);
    EXPECT_FALSE(input->updateMediaInfo());
    EXPECT_EQ(input->inputVideo(view), nullptr);
    EXPECT_EQ(input->inputAudio(sound), nullptr);
    EXPECT_EQ(input->getDisplayName(), L"シーン");
}

TEST_F(InputCacheFetchTest, TheTimeAFrameOfTheNestedSceneIsShownAt)
{
    // Not part of a project. The input is matched with it by number, 2 here and in input->scene
    // below.
    Edit::Scene nested(2, 0);
    nested.videoRate = 30;
    nested.videoScale = 1;
    Edit::Scene unrelated(3, 0);
    auto [object, input] = place<Effect::SceneLoad>(L"シーン", 0, 99);
    ASSERT_NE(input, nullptr);
    input->scene.value = 2;
    // Each row asks at what time of the object a frame of the nested scene appears. That is
    // (source time - range start) / speed: frame 60 is 2 s, and (2 - 1) / 2 gives 0.5 s. At 50 %
    // the range end gives (3 - 1) / 0.5 = 4 s, which lies past the object's own 100 frames and is
    // still reported. Without a forward play range at a fixed speed there is no answer.
    const struct Row {
        const char* name;
        const wchar_t* position;
        std::vector<double> points;
        const wchar_t* speedMovement;
        double speed;
        std::int32_t frame;
        bool found;
        double time;
    } rows[] = {
        {"1 s to 3 s at 200 %: frame 60 after 0.5 s", L"再生範囲", {1.0, 3.0}, L"移動無し", 200.0, 60, true, 0.5},
        {"the range's start", L"再生範囲", {1.0, 3.0}, L"移動無し", 100.0, 30, true, 0.0},
        {"the range's end", L"再生範囲", {1.0, 3.0}, L"移動無し", 50.0, 90, true, 4.0},
        {"before the range", L"再生範囲", {1.0, 3.0}, L"移動無し", 100.0, 29, false, 0.0},
        {"past the range", L"再生範囲", {1.0, 3.0}, L"移動無し", 100.0, 91, false, 0.0},
        {"reverse play", L"再生範囲", {1.0, 3.0}, L"移動無し", -100.0, 60, false, 0.0},
        {"stopped", L"再生範囲", {1.0, 3.0}, L"移動無し", 0.0, 60, false, 0.0},
        {"a moving speed", L"再生範囲", {1.0, 3.0}, L"直線移動", 100.0, 60, false, 0.0},
        {"a fixed position", L"移動無し", {1.0}, L"移動無し", 100.0, 60, false, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setPoints(input->position, row.position, row.points);
        // Two equal points, so in the "moving speed" row the speed does not really change. It is
        // refused for its movement and not for its values.
        setPoints(input->speed, row.speedMovement, {row.speed, row.speed});
        // Starts at a value that no row expects, so a call that claims success without setting the
        // time is caught.
        double time = -1.0;
        EXPECT_EQ(input->getReferenceSceneTime(nested, row.frame, time), row.found);
        if (row.found) {
            EXPECT_NEAR(time, row.time, 1e-9);
        }
        // The play settings fit, but the scene number is another one, so no time may be found.
        EXPECT_FALSE(input->getReferenceSceneTime(unrelated, row.frame, time));
    }
    EXPECT_TRUE(input->usesReferenceScene(nested));
    EXPECT_FALSE(input->usesReferenceScene(unrelated));
}

}  // namespace
