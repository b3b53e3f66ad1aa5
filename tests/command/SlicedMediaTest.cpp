#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CommandHarness.h"
#include "command/EditCommand.h"
#include "core/ScopedHooks.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "SourceFrames.h"
#include "effect/item/EffectItemFile.h"
#include "effect/object/MediaCacheGeneration.h"
#include "project/UpdateSection.h"

namespace sliced_media_test {

using Edit::EditCommand;

constexpr std::int32_t kFrames = 96;
constexpr std::int32_t kSampleRate = 48000;

// A clip of kFrames frames at the scene's rate, with sound: a movie object plays it on layer 0 and
// a sound object its sound on layer 1, both over the clip's frames. A piece cut from them must show
// and sound, at every scene frame, the source frame that the whole object did there.
class SlicedMediaTest : public CommandTest::CommandHarness {
protected:
    SlicedMediaTest()
    {
        effects->getInputFile = [this](const std::wstring&, int) -> std::optional<Effect::InputFileInfo> {
            Effect::InputFileInfo info;
            info.video = true;
            info.audio = true;
            info.videoFrameCount = kFrames;
            info.rate = source.rate;
            info.scale = source.scale;
            info.width = 320;
            info.height = 240;
            info.sampleRate = kSampleRate;
            info.audioSampleCount = std::int64_t(kSampleRate) * kFrames * source.scale / source.rate;
            info.channelCount = 2;
            info.audioTrackCount = 1;
            return info;
        };
        Effect::MediaCacheGeneration::advance();
    }

    // What a scene frame shows of the source: its picture frame, and the source frames its movie's
    // sound and the sound object play from (-1: silent).
    struct Shown {
        std::int32_t picture = -1;
        std::int32_t sound = -1;
        std::int32_t soundAlone = -1;
        bool operator==(const Shown&) const = default;
    };

    void place(std::int32_t rate, std::int32_t scale)
    {
        scene().layers.clear();
        scene().videoRate = rate;
        scene().videoScale = scale;
        scene().view.selection = Edit::ObjectSelection();
        source.rate = rate;
        source.scale = scale;
        source.frameCount = kFrames;
        for (const auto& [name, layer] : {std::pair{L"動画ファイル", 0}, std::pair{L"音声ファイル", 1}}) {
            const auto object = createObject(name, layer, 0, kFrames - 1);
            auto& input = *object->effects.list.front()->getInputMovieEffect();
            input.fileItem->path = L"/media/clip.avi";
            input.infoGeneration = 0;
            scene().view.selection.addObject(object, scene().layers);
        }
    }

    Shown shownAt(const std::shared_ptr<Edit::Object>& movie, const std::shared_ptr<Edit::Object>& sound,
                  std::int32_t frame)
    {
        const auto played = TestSupport::sourceFramesAt(scene(), movie, frame, source);
        return {played.picture, played.sound, TestSupport::sourceFramesAt(scene(), sound, frame, source).sound};
    }

    // What the strip does when a drag moved the start edges of the selection: the inputs hear the
    // start each object had (kind 4) inside one transaction.
    void dragStartsTo(std::int32_t start)
    {
        auto section = edit.beginUpdateSection();
        section.objectsChanged = true;
        section.beginUndoGroup();
        const auto objects = scene().view.selection.objects;
        for (const auto& object : objects) {
            const std::int32_t old = object->frame.start;
            object->frame.start = start;
            Effect::EffectEvent event;
            event.kind = 4;
            event.scope = &section;
            event.object = object.get();
            event.effect = object->effects.list.front();
            event.argument.integer = old;
            event.effect->onEffectEvent(event);
        }
    }

    System::ScopedHooks<Effect::EffectHooks> effects{Effect::effectHooks()};
    Plugin::InputFile source;
};

std::string mismatch(const char* what, std::int32_t frame, const auto& got, const auto& want)
{
    return std::string(what) + " frame " + std::to_string(frame) + ": picture " + std::to_string(got.picture) +
           " sound " + std::to_string(got.sound) + " sound object " + std::to_string(got.soundAlone) + ", not " +
           std::to_string(want.picture) + " " + std::to_string(want.sound) + " " + std::to_string(want.soundAlone);
}

TEST_F(SlicedMediaTest, PiecesShowAndSoundTheFramesTheWholeObjectDid)
{
    struct Rate {
        const char* name;
        std::int32_t rate;
        std::int32_t scale;
    };
    const Rate rates[] = {{"24", 24, 1}, {"29.97", 30000, 1001}, {"30", 30, 1}, {"60", 60, 1}};
    // Each cut at frame c leaves the frames from c on in a piece that starts at the given frame.
    struct Cut {
        const char* name;
        std::function<void(std::int32_t c)> run;
        std::function<std::int32_t(std::int32_t c)> pieceStart;
    };
    const Cut cuts[] = {
        {"split", [](std::int32_t c) { EditCommand::splitObject(c); }, [](std::int32_t c) { return c; }},
        {"trim to the range from the cut",
         [this](std::int32_t c) {
             scene().view.selectedFrameStart = c;
             scene().view.selectedFrameEnd = kFrames - 1;
             EditCommand::trimObject();
         },
         [](std::int32_t) { return 0; }},
        {"start edge dragged to the cut", [this](std::int32_t c) { dragStartsTo(c); },
         [](std::int32_t c) { return c; }},
    };
    for (const auto& rate : rates) {
        for (const auto& cut : cuts) {
            SCOPED_TRACE(std::string(rate.name) + " fps, " + cut.name);
            std::vector<std::string> wrong;
            std::int32_t checked = 0;
            for (std::int32_t c = 1; c < kFrames; ++c) {
                place(rate.rate, rate.scale);
                std::vector<Shown> whole;
                for (std::int32_t frame = 0; frame < kFrames; ++frame) {
                    whole.push_back(shownAt(objectAt(0, 0), objectAt(1, 0), frame));
                    // The whole clip plays from its start at its own rate.
                    ASSERT_EQ(whole.back(), (Shown{frame, frame, frame})) << "frame " << frame;
                }
                cut.run(c);
                const std::int32_t start = cut.pieceStart(c);
                const auto movie = objectAt(0, start);
                const auto sound = objectAt(1, start);
                ASSERT_TRUE(movie && sound) << "cut at " << c;
                ASSERT_EQ(movie->frame.end - movie->frame.start, kFrames - 1 - c) << "cut at " << c;
                for (const std::int32_t frame : {c, c + 1, kFrames - 1}) {
                    if (frame >= kFrames) {
                        continue;
                    }
                    const Shown got = shownAt(movie, sound, frame - c + start);
                    ++checked;
                    if (!(got == whole[std::size_t(frame)])) {
                        wrong.push_back("cut " + std::to_string(c) + ", " +
                                        mismatch("source", frame, got, whole[std::size_t(frame)]));
                    }
                }
                // A split's left piece ends as the whole object did there.
                if (const auto left = objectAt(0, 0); left && start != 0) {
                    const Shown got = shownAt(left, objectAt(1, 0), c - 1);
                    ++checked;
                    if (!(got == whole[std::size_t(c - 1)])) {
                        wrong.push_back("cut " + std::to_string(c) + ", left " +
                                        mismatch("source", c - 1, got, whole[std::size_t(c - 1)]));
                    }
                }
            }
            EXPECT_GT(checked, 3 * (kFrames - 2));
            EXPECT_TRUE(wrong.empty()) << wrong.size() << " frames differ, the first: " << wrong.front();
        }
    }
}

}  // namespace sliced_media_test
