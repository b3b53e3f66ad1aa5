/*
 * Renders single blocks of small hand-built scenes through a real audio worker and compares the
 * samples, what the fake tones saw, and the log with values worked out by hand. Most tests follow
 * one path: a SceneBuilder files objects in the scene, renderBlock queues one frame and waits for
 * its copy, and then the fakes' records are read. That order matters, because the records are
 * filled while the block is being made. The last two tests go through one-second scene blocks
 * instead and use scenes other than the fixture's current one.
 */
#include "render/AudioRenderSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "AudioSectionFakes.h"
#include "RenderWorkerFixture.h"
#include "core/LogCapture.h"
#include "core/WorkerThread.h"
#include "effect/object/MovieOutput.h"
#include "effect/object/VideoOutput.h"
#include "media/AudioBuffer.h"
#include "project/Layer.h"
#include "render/RenderAudioWorker.h"
#include "render/SceneSubRender.h"

namespace {

using AudioTest::Seen;
using AudioTest::SceneBuilder;
using Render::RenderTaskType;

// Holds the worker under test and gives the current scene round numbers. At 48000 Hz and 30 fps a
// frame is 48000 / 30 = 1600 samples, so frame f starts at sample 1600 × f; the literal positions
// in most tests rest on this.
class AudioRenderSectionTest : public RenderTest::ServicesTest {
public:
    AudioRenderSectionTest()
    {
        scene().videoRate = 30;
        scene().videoScale = 1;
        scene().audioRate = 48000;
    }

    // The block of one audio task of the current scene, copied out of the callback.
    Media::AudioBuffer renderBlock(std::int32_t frame)
    {
        // The callback sees the block by reference, so a clone is stored in the promise and stays
        // valid after the callback has returned.
        std::promise<std::unique_ptr<Media::AudioBuffer>> done;
        audio.requestRenderingAudio(RenderTaskType::Single, scene().id, frame,
                                    [&](std::int32_t, Media::AudioBuffer& block) { done.set_value(block.clone()); });
        // The promise keeps its value until asked, so it does not matter whether the callback has
        // already run when the future is taken.
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(RenderTest::kWatchdog), std::future_status::ready);
        auto block = future.get();
        return std::move(*block);
    }

    // Being a member of the derived class, the worker is destroyed before the base fixture whose
    // edit() it was built from.
    Render::RenderAudioWorker audio{edit()};
};

// At 30000/1001 fps a frame lasts 48000 × 1001 / 30000 = 1601.6 samples, which no fixed block
// length can follow. Block starts are therefore the rounded absolute positions 0, 1602, 3203,
// 4805, 6406, and a length is the distance to the next start: 3203 - 1602 = 1601 for frame 1.
// Adding up rounded lengths of 1602 instead would drift away from the picture.
TEST_F(AudioRenderSectionTest, BlocksCoverTheFramesSamplesWithoutGap)
{
    struct Case {
        const char* name;
        std::int32_t rate;
        std::int32_t scale;
        std::vector<std::int32_t> counts;
        std::vector<std::int64_t> starts;
    };
    const Case cases[] = {
        {"30 fps", 30, 1, {1600, 1600, 1600, 1600, 1600}, {0, 1600, 3200, 4800, 6400}},
        {"30000/1001 fps", 30000, 1001, {1602, 1601, 1602, 1601, 1602}, {0, 1602, 3203, 4805, 6406}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene().videoRate = c.rate;
        scene().videoScale = c.scale;
        scene().audioRate = 48000;
        // The fixture's scene is reused for both cases; without clearing, the first case's tone
        // would sound in the second mix too.
        scene().layers.clear();
        SceneBuilder build(scene());
        auto tone = build.tone(0, 0, 100);
        for (std::int32_t f = 0; f < 5; ++f) {
            const Media::AudioBuffer block = renderBlock(f);
            EXPECT_EQ(block.sampleCount, c.counts[f]) << "frame " << f;
            EXPECT_EQ(block.channels, 2);
            // Safe to read here because the block has arrived, so the layer walk that recorded
            // this entry is over.
            const Seen seen = tone.input->last();
            EXPECT_EQ(seen.blockStart, c.starts[f]) << "frame " << f;
            EXPECT_EQ(seen.sampleCount, c.counts[f]) << "frame " << f;
            EXPECT_EQ(seen.audioRate, 48000);
            // The mix holds the tone at the block's absolute positions.
            for (std::int32_t i = 0; i < block.sampleCount; i += 397) {
                EXPECT_NEAR(block.getChannelData(0)[i], AudioTest::toneAt(c.starts[f] + i), 1e-6) << i;
            }
        }
    }
}

// The volume scales both channels, and the balance then lowers the side it points away from.
// Volume 50 with balance +50 gives right 0.5 and left 0.5 × (1 - 0.5) = 0.25; volume 200 with
// balance -25 gives left 2.0 and right 2 × 0.75 = 1.5, so gains above 1 are not clipped.
TEST_F(AudioRenderSectionTest, LayerVolumeAndBalanceBecomeTheLayersGains)
{
    struct Case {
        const char* name;
        float volume;
        float balance;
        bool record;
        float left;
        float right;
    };
    const Case cases[] = {
        {"volume 50, balance +50", 50, 50, true, 0.25f, 0.5f},
        {"volume 50, balance -100", 50, -100, true, 0.5f, 0.0f},
        {"volume 100, balance 0 has no record", 100, 0, false, 1.0f, 1.0f},
        {"volume 200, balance -25", 200, -25, true, 2.0f, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene().layers.clear();
        SceneBuilder build(scene());
        auto tone = build.tone(0, 0, 100, AudioTest::kConstant);
        auto layer = std::make_shared<Edit::Layer>(0);
        layer->volume = c.volume;
        layer->balance = c.balance;
        // The settings are attached after the tone was filed, so ensureLayer has to hand back the
        // existing layer with its objects.
        scene().layers.ensureLayer(0).layer = layer;

        const Media::AudioBuffer block = renderBlock(3);
        EXPECT_EQ(tone.input->last().hasLayerVolume, c.record);
        // First, middle and last sample of the 1600, so a gain that changed within the block would
        // show.
        for (std::int32_t i : {0, 800, 1599}) {
            EXPECT_FLOAT_EQ(block.getChannelData(0)[i], c.left * AudioTest::kConstantLevel) << i;
            EXPECT_FLOAT_EQ(block.getChannelData(1)[i], c.right * AudioTest::kConstantLevel) << i;
        }
    }
}

// The control shifts by 40 frames, so base frame 10 becomes 50 and the block start 50 × 1600 =
// 80000. Layers 1 and 2 lie in its range of two layers and see the shifted values, while baseFrame
// stays 10. Layer 3 lies past the range and must get the original frame 10 and start 16000 back.
TEST_F(AudioRenderSectionTest, TimeControlRemapsFrameAndBlockStartUntilItsRangeEnds)
{
    SceneBuilder build(scene());
    // Layer 0: the control, over layers 1 and 2; layers 1 to 3 play one tone each.
    auto control = build.timeControl(0, 2, 40);
    auto first = build.tone(1, 0, 200);
    auto second = build.tone(2, 0, 200);
    auto after = build.tone(3, 0, 200);
    const Media::AudioBuffer block = renderBlock(10);

    for (const auto* input : {first.input.get(), second.input.get()}) {
        const Seen seen = input->last();
        EXPECT_EQ(seen.frame, 50);
        EXPECT_EQ(seen.time, 50.0);
        EXPECT_EQ(seen.blockStart, 80000);
        // The tone's object starts at frame 0, so its offset equals the block start. The fake
        // control does not set the offset itself, so the section has to bring it in line with the
        // shifted start.
        EXPECT_EQ(seen.offsetInObject, 80000);
        EXPECT_EQ(seen.sampleCount, 1600);
        EXPECT_EQ(seen.baseFrame, 10);
        EXPECT_TRUE(seen.underTimeControl);
    }
    const Seen restored = after.input->last();
    EXPECT_EQ(restored.frame, 10);
    EXPECT_EQ(restored.time, 10.0);
    EXPECT_EQ(restored.blockStart, 16000);
    EXPECT_EQ(restored.offsetInObject, 16000);
    EXPECT_FALSE(restored.underTimeControl);
    // Two tones at the remapped time and one at the base time, summed.
    for (std::int32_t i : {0, 777, 1599}) {
        EXPECT_NEAR(block.getChannelData(0)[i], 2 * AudioTest::toneAt(80000 + i) + AudioTest::toneAt(16000 + i), 1e-5);
    }
}

// Both groups have range 0, which here reaches the layers below them down to the tone. The block
// passes the tone's own filter first, then the inner group's, then the outer group's.
TEST_F(AudioRenderSectionTest, GroupControlsJoinTheChainInnermostFirstAndGiveTheirGains)
{
    struct Case {
        const char* name;
        bool groupControlFlag;
        std::vector<std::string> chain;
        float gain;
    };
    const Case cases[] = {
        {"nested groups", true, {"tone 2", "filter 2", "filter 1", "filter 0"}, 0.5f},
        {"an object outside group control", false, {"tone 2", "filter 2"}, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene().layers.clear();
        SceneBuilder build(scene());
        auto outer = build.audioGroup(0, 0, true, 0.25f);
        auto inner = build.audioGroup(1, 0, true, 0.5f);
        auto tone = build.tone(2, 0, 100, AudioTest::kConstant, true);
        tone.object->groupControl = c.groupControlFlag;
        const Media::AudioBuffer block = renderBlock(0);

        // The parent link holds the layer of the enclosing group, and -1 stands for no parent. It
        // is the same in both cases, since it depends on the groups and not on the tone's flag.
        EXPECT_EQ(inner.gains->parentGroupLayer, 0);
        EXPECT_EQ(outer.gains->parentGroupLayer, -1);
        EXPECT_EQ(build.journal.entries(), c.chain);
        // The output applies the innermost group's gains.
        EXPECT_FLOAT_EQ(block.getChannelData(0)[5], c.gain * AudioTest::kConstantLevel);
        // A group's control runs once per block, even when the one tone below it has opted out.
        EXPECT_EQ(inner.gains->controlCalls, 1);
        EXPECT_EQ(outer.gains->controlCalls, 1);
    }
}

// A range of 1 covers only the layer right after the group, so layer 1 is grouped and layer 2 is
// not.
TEST_F(AudioRenderSectionTest, AGroupRangeEndsAfterItsLayers)
{
    SceneBuilder build(scene());
    build.audioGroup(0, 1, false, 0.5f);
    auto inside = build.tone(1, 0, 100, AudioTest::kConstant);
    auto outside = build.tone(2, 0, 100, AudioTest::kConstant);
    renderBlock(0);
    EXPECT_TRUE(inside.input->last().grouped);
    EXPECT_FALSE(outside.input->last().grouped);
}

// Four tones are left out for four different reasons: hidden layer, disabled input, picture-only
// media, and a start at frame 50 while frame 0 is rendered. calls() counts preInputAudio, so zero
// means the object was dropped before it was even prepared.
TEST_F(AudioRenderSectionTest, SkipsHiddenLayersDisabledAndPictureOnlyObjects)
{
    SceneBuilder build(scene());
    auto hidden = build.tone(0, 0, 100, AudioTest::kConstant);
    auto hiddenLayer = std::make_shared<Edit::Layer>(0);
    hiddenLayer->hide = true;
    scene().layers.ensureLayer(0).layer = hiddenLayer;
    auto disabled = build.tone(1, 0, 100, AudioTest::kConstant);
    disabled.input->disable = true;
    auto picture = build.tone(2, 0, 100, AudioTest::kConstant);
    picture.input->media = Effect::EffectMedia::Video;
    auto later = build.tone(3, 50, 100, AudioTest::kConstant);
    auto playing = build.tone(4, 0, 100, AudioTest::kConstant);

    const Media::AudioBuffer block = renderBlock(0);
    for (const auto* input : {hidden.input.get(), disabled.input.get(), picture.input.get(), later.input.get()}) {
        EXPECT_EQ(input->calls(), 0);
    }
    EXPECT_EQ(playing.input->calls(), 1);
    EXPECT_FLOAT_EQ(block.getChannelData(1)[0], AudioTest::kConstantLevel);
}

// A movie ending in "標準描画", as projects written elsewhere hold them: its sound is never read,
// and no block of a play logs the output's refusal to mix.
TEST_F(AudioRenderSectionTest, AnObjectWhoseOutputOnlyDrawsIsNotReadAndLogsNothing)
{
    LogCapture log;
    SceneBuilder build(scene());
    auto drawn = build.tone(0, 0, 100, AudioTest::kConstant);
    // The builder puts the output at index 1, right after the input, so this swaps the sound
    // output for one that only draws.
    drawn.object->effects.list[1] = std::make_shared<Effect::VideoOutput>();
    auto playing = build.tone(1, 0, 100, AudioTest::kConstant);

    // Twelve blocks rather than one, so that a message repeated per block would show up as well.
    for (std::int32_t frame = 0; frame < 12; ++frame) {
        const Media::AudioBuffer block = renderBlock(frame);
        ASSERT_EQ(block.sampleCount, 1600);
        EXPECT_FLOAT_EQ(block.getChannelData(0)[0], AudioTest::kConstantLevel) << "frame " << frame;
    }
    EXPECT_EQ(drawn.input->calls(), 0);
    EXPECT_EQ(playing.input->calls(), 12);
    std::vector<std::string> lines;
    for (const auto& line : log.snapshot()) {
        if (line.type->level >= 3) {
            lines.push_back(line.text("|"));
        }
    }
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // line for front() to return.
    EXPECT_TRUE(lines.empty()) << lines.size() << " warnings or errors, the first " << lines.front();
}

// The object asks the worker to render the very scene being rendered. The nested section must come
// back with a full-length silent block and exactly one warning, instead of recursing, and the
// outer mix must go on.
TEST_F(AudioRenderSectionTest, ASceneThatPlaysItselfIsRefusedWithAWarningAndStaysSilent)
{
    LogCapture log;
    SceneBuilder build(scene());
    auto self = build.sceneAudio(0, audio, scene());
    auto tone = build.tone(1, 0, 100);

    const Media::AudioBuffer block = renderBlock(4);
    std::vector<std::string> warnings;
    for (const auto& line : log.snapshot()) {
        if (line.message.find("recursive scene") != std::string::npos) {
            warnings.push_back(std::string(line.type->name) + "|" + line.source + "|" + line.message);
        }
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "WARN|Render::RenderWorkerBase::RenderSection::RenderSection|recursive scene. index=0 num=1");
    // The inner block is silent, so the mix is the tone alone.
    ASSERT_EQ(self.input->innerSamples(), 1600);
    EXPECT_EQ(self.input->innerPeak(), 0.0f);
    for (std::int32_t i = 0; i < 1600; i += 101) {
        // Frame 4 starts at 4 × 1600 = 6400.
        EXPECT_NEAR(block.getChannelData(0)[i], AudioTest::toneAt(6400 + i), 1e-6);
    }
}

TEST_F(AudioRenderSectionTest, AFailingObjectLosesItsOwnSoundAndAFailingWalkItsBlock)
{
    LogCapture log;
    SceneBuilder build(scene());
    auto failing = build.tone(0, 0, 100, AudioTest::kConstant);
    auto playing = build.tone(1, 0, 100, AudioTest::kConstant);

    // On the object thread: only that object is lost, the block still arrives.
    failing.input->raiseInInput = true;
    const Media::AudioBuffer block = renderBlock(0);
    // One constant level rather than two: the failing tone adds nothing and the other one is
    // untouched.
    EXPECT_FLOAT_EQ(block.getChannelData(0)[9], AudioTest::kConstantLevel);

    // On the layer walk: no block, the error logged, the scene's key released.
    failing.input->raiseInInput = false;
    failing.input->raiseInPreInput = true;
    RenderTest::Gate called;
    audio.requestRenderingAudio(RenderTaskType::Single, scene().id, 1,
                                [&](std::int32_t, Media::AudioBuffer&) { called.open(); });
    // Waiting for the worker serves two ends: the closed gate then means the callback was skipped
    // rather than late, and the flag below is not reset while the walk may still read it.
    audio.getThread().waitIdle();
    EXPECT_FALSE(called.isOpen());
    failing.input->raiseInPreInput = false;
    const Media::AudioBuffer next = renderBlock(2);
    // Both tones sound again, giving 2 × 0.5 = 1.0. A scene key still held from the failed walk
    // would keep this block from arriving.
    EXPECT_FLOAT_EQ(next.getChannelData(0)[9], 2 * AudioTest::kConstantLevel);

    std::vector<std::string> errors;
    for (const auto& line : log.snapshot()) {
        if (line.message.find("tone refused") != std::string::npos) {
            errors.push_back(line.text("|"));
        }
    }
    // The order follows the two failures above, and the bracketed names tell on which thread each
    // exception was caught.
    const std::vector<std::string> expected = {
        "ERROR|Worker::WorkerThread::processTask|[RenderObjectWorkerAudio] exception.\ntone refused to play",
        "ERROR|Worker::WorkerThread::processTask|[RenderAudioWorker] exception.\ntone refused to prepare",
    };
    EXPECT_EQ(errors, expected);
}

// One-second blocks of a 60-frame scene at 30000/1001: every sample where the
// tone puts it, silence past the scene's end.
TEST_F(AudioRenderSectionTest, SceneBlocksJoinTheFramesAtAbsolutePositions)
{
    LogCapture log;
    auto other = edit().project.getOrCreateScene(4);
    other->videoRate = 30000;
    other->videoScale = 1001;
    other->audioRate = 48000;
    SceneBuilder build(*other);
    build.tone(0, 0, 59);
    // The builder updates the last layer but not the last frame, so the scene's end is set by
    // hand. Frame 59 is inclusive, which makes 60 frames.
    other->layers.lastFrame = 59;
    // position(60) = llround(60 × 1601.6): the first silent sample.
    const std::int64_t end = 96096;

    for (std::int32_t k : {0, 1, 2, 3}) {
        SCOPED_TRACE(k);
        std::shared_ptr<Media::AudioBlockBuffer> got;
        Render::createSceneAudioBlockAndWait(audio, *other, k,
                                             [&](std::shared_ptr<Media::AudioBlockBuffer> block) { got = block; });
        ASSERT_TRUE(got);
        ASSERT_EQ(got->sampleCount, 48000);
        ASSERT_EQ(got->channels, 2);
        // Every sample is compared, but only the first five mismatches are printed; the total is
        // checked after the loop.
        std::int64_t wrong = 0;
        for (std::int32_t i = 0; i < 48000; ++i) {
            const std::int64_t n = std::int64_t(k) * 48000 + i;
            const float want = n < end ? AudioTest::toneAt(n) : 0.0f;
            if (std::fabs(got->getChannelData(0)[i] - want) > 1e-6f ||
                std::fabs(got->getChannelData(1)[i] - want) > 1e-6f) {
                if (wrong++ < 5) {
                    ADD_FAILURE() << "sample " << n << ": " << got->getChannelData(0)[i] << " for " << want;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    for (const auto& line : log.snapshot()) {
        EXPECT_EQ(line.message.find("invalid rendering"), std::string::npos) << line.message;
    }
}

// An audio rate of 0 leaves no block length to work with. The exception must reach the caller from
// the request itself, and the callback must not run.
TEST_F(AudioRenderSectionTest, SceneBlockOfAnInvalidSceneRaisesBeforeAnyWork)
{
    auto other = edit().project.getOrCreateScene(5);
    other->audioRate = 0;
    bool called = false;
    EXPECT_ANY_THROW(audio.createSceneAudioBlock(*other, 0, [&](auto) { called = true; }));
    // Lets object tasks finish first, so that a callback arriving from one of them would be
    // noticed.
    audio.waitObjectIdle();
    EXPECT_FALSE(called);
}

}  // namespace
