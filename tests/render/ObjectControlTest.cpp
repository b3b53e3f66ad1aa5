// The time control's remapped times and the audio group control's gains, as the layers
// of their ranges see them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/movement/LinearSpeed.h"
#include "effect/object/AudioOutput.h"
#include "effect/object/GroupAudioControl.h"
#include "effect/object/MovieOutput.h"
#include "effect/object/TimeControl.h"
#include "media/AudioBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"

namespace {

// "位置" as a straight track from one value to another over the object.
void track(Effect::TimeControl& control, double from, double to)
{
    // The control is handed the address of this mode. Being static, it outlives the controls that
    // point to it, which the tests build and drop in a loop.
    static Effect::LinearSpeed linear;
    control.position.initMovement(&linear);
    // The count is raised to two before index 1 is written, so the track has a start and an end
    // value.
    control.position.setValueCount(2);
    control.position.setValueAt(from, 0);
    control.position.setValueAt(to, 1);
}

// Checks the remapping twice per row: as a plain calculation through timeAt, then through
// preInputVideo, which takes repeat and step from the control's own items and writes the result
// into the context.
TEST(TimeControlTest, TimeAtFollowsTheTrackRepeatAndStep)
{
    struct Row {
        const char* name;
        std::int32_t start;
        std::int32_t end;
        double from;
        double to;
        std::int32_t repeat;
        std::int32_t step;
        std::int32_t frame;
        double want;
    };
    // A track value p stands for start + p% of (end - start), so 50 on 100..199 gives 100 + 0.5 *
    // 99 = 149.5. Repeat multiplies the offset and wraps it at the frame count, which is one more
    // than end - start: frame 150 with repeat 2 is 50 * 2 = 100, modulo 100 = 0, hence 100. A step
    // rounds the offset down to a multiple of itself, so offsets 0, 1 and 2 share a time under
    // step 3.
    const Row rows[] = {
        {"default track", 100, 199, 0, 100, 1, 1, 150, 150},
        {"default track, last frame", 100, 199, 0, 100, 1, 1, 199, 199},
        {"repeat 2 wraps", 100, 199, 0, 100, 2, 1, 150, 100},
        {"repeat 2 just before the wrap", 100, 199, 0, 100, 2, 1, 149, 198},
        {"step 3 holds", 100, 199, 0, 100, 1, 3, 100, 100},
        {"step 3 holds 101", 100, 199, 0, 100, 1, 3, 101, 100},
        {"step 3 holds 102", 100, 199, 0, 100, 1, 3, 102, 100},
        {"step 3 moves on", 100, 199, 0, 100, 1, 3, 103, 103},
        {"a step of 0 from a file holds nothing", 100, 199, 0, 100, 1, 0, 101, 101},
        {"one-frame object", 50, 50, 0, 100, 3, 2, 50, 50},
        {"fixed at 50", 100, 199, 50, 50, 1, 1, 120, 149.5},
        {"fixed at 50, first frame", 100, 199, 50, 50, 1, 1, 100, 149.5},
        {"reversed, first frame", 100, 199, 100, 0, 1, 1, 100, 199},
        {"reversed, last frame", 100, 199, 100, 0, 1, 1, 199, 100},
        {"reversed, middle", 0, 89, 100, 0, 1, 1, 44, 45},
        {"reversed, a whole frame the arithmetic leaves below itself", 0, 89, 100, 0, 1, 1, 26, 63},
    };
    for (const Row& row : rows) {
        Effect::TimeControl control;
        track(control, row.from, row.to);
        control.repeat.value = row.repeat;
        control.frameStep.value = row.step;
        Render::RenderVideoTargetObject context;
        context.object = std::make_shared<Edit::Object>(0, row.start, row.end);
        context.frame = row.frame;
        context.time = row.frame;
        // Has to come before preInputVideo, which overwrites time and frame in this same context.
        // Swapped, a reversed row would be mapped twice and come back to where it began.
        EXPECT_DOUBLE_EQ(control.timeAt(context, row.repeat, row.step), row.want) << row.name;
        control.preInputVideo(context);
        EXPECT_DOUBLE_EQ(context.time, row.want) << row.name;
        // This is stricter than the comparisons above, which let a few units in the last place
        // pass. In the last row a time a hair below 63 would still equal 63 there, yet truncate to
        // frame 62 here.
        EXPECT_EQ(context.frame, std::int32_t(row.want)) << row.name << ": the frame is the time truncated";
    }
}

// Sound reads the track like pictures but never holds frames; the block starts at the
// sample of the remapped time.
TEST(TimeControlTest, AudioBlockStartsAtTheRemappedTime)
{
    Edit::Scene scene(3, 0);
    // 30000/1001 frames per second at 48000 Hz gives 1601.6 samples per frame, so block starts
    // rarely fall on a whole sample and the rounding is really exercised.
    scene.videoRate = 30000;
    scene.videoScale = 1001;
    scene.audioRate = 48000;
    const std::int32_t start = 1234;
    const std::int32_t length = 1000;
    // Nearest sample, halves up: floor((2 R f S + V) / 2V).
    const auto position = [&](std::int64_t frame) {
        // The 2LL makes the whole product 64-bit: at frame 1234 the first term is already about
        // 1.2e11. Adding one videoRate before dividing by two of them rounds to the nearest
        // sample, so frame 1 at 1601.6 gives 1602.
        return (2LL * scene.audioRate * frame * scene.videoScale + scene.videoRate) / (2LL * scene.videoRate);
    };
    for (const std::int32_t repeat : {1, 2}) {
        Effect::TimeControl control;
        track(control, 0, 100);
        control.repeat.value = repeat;
        // Set to 3 so that a held frame would show: offset 7 would fall back to 6, while the
        // expected value keeps 7.
        control.frameStep.value = 3;
        for (std::int32_t frame = start; frame <= start + length; frame += 7) {
            Render::RenderAudioTargetObject context;
            context.scene = &scene;
            context.object = std::make_shared<Edit::Object>(0, start, start + length);
            context.frame = frame;
            context.time = frame;
            // Called once object, frame and time are set and before the control runs, so the
            // control meets a context whose section time belongs to this frame.
            context.updateSectionTime();
            control.preInputAudio(context);
            // The object covers length + 1 = 1001 frames, both ends included, and that is the
            // wrap. With repeat 2, offset 504 becomes 1008 % 1001 = 7, so the sound is read from
            // frame 1241.
            const std::int64_t mapped = start + (std::int64_t(frame - start) * repeat) % (length + 1);
            ASSERT_EQ(context.frame, mapped) << "repeat " << repeat << " frame " << frame;
            ASSERT_DOUBLE_EQ(context.time, double(mapped)) << "repeat " << repeat << " frame " << frame;
            ASSERT_EQ(context.blockStart, position(mapped)) << "repeat " << repeat << " frame " << frame;
        }
    }
}

// Both values are percentages: volume 100 leaves the level alone, and balance runs from -100 (left
// alone) through 0 to 100 (right alone).
struct Gains {
    double volume;
    double balance;
};

std::shared_ptr<Edit::Object> audioGroup(const Gains& gains)
{
    // The control becomes the first effect of its object. The callers depend on that place, since
    // they fetch it with front().
    auto control = std::make_shared<Effect::GroupAudioControl>();
    control->volume.setValueAt(gains.volume, 0);
    control->balance.setValueAt(gains.balance, 0);
    auto object = std::make_shared<Edit::Object>(0, 0, 100);
    object->effects.list.push_back(control);
    return object;
}

// Runs the groups from the outermost in, each inside the one before; gives the innermost.
std::shared_ptr<Edit::Object> runAudioGroups(const std::vector<Gains>& groups)
{
    // Stays null for an empty list, so a caller that reads the result's effects must pass at least
    // one group.
    std::shared_ptr<Edit::Object> inner;
    for (const Gains& gains : groups) {
        Render::RenderAudioTargetObject context;
        context.group = inner;
        inner = audioGroup(gains);
        context.object = inner;
        // The control keeps the combined gains in itself. The next round passes this object as its
        // enclosing group, and the tests read the last one after the context is gone.
        inner->effects.list.front()->controlAudio(context);
    }
    return inner;
}

TEST(GroupAudioControlTest, GainsFollowVolumeBalanceAndEnclosingGroups)
{
    struct Row {
        const char* name;
        std::vector<Gains> groups;
        float left;
        float right;
    };
    // The volume scales both sides, a positive balance then lowers the left and a negative one the
    // right, and nested groups multiply. In "nested balances" the outer gives 0.5 and 1, the inner
    // 0.8 and 0.4, so both sides end at 0.4.
    const Row rows[] = {
        {"defaults", {{100, 0}}, 1.0f, 1.0f},
        {"volume 50, balance 100", {{50, 100}}, 0.0f, 0.5f},
        {"volume 50, balance -50", {{50, -50}}, 0.5f, 0.25f},
        {"balance 50", {{100, 50}}, 0.5f, 1.0f},
        {"balance -100", {{100, -100}}, 1.0f, 0.0f},
        {"volume 300", {{300, 0}}, 3.0f, 3.0f},
        {"two nested at 50", {{50, 0}, {50, 0}}, 0.25f, 0.25f},
        {"nested balances", {{100, 50}, {80, -50}}, 0.4f, 0.4f},
        {"three nested", {{50, 0}, {200, 0}, {50, 100}}, 0.0f, 0.5f},
    };
    for (const Row& row : rows) {
        const auto inner = runAudioGroups(row.groups);
        // Casting to a reference throws if the control does not carry the gain interface, so a
        // wrong type ends the test instead of reading through null.
        const auto& gains = dynamic_cast<const Render::AudioGroupGain&>(*inner->effects.list.front());
        EXPECT_FLOAT_EQ(gains.leftGain, row.left) << row.name;
        EXPECT_FLOAT_EQ(gains.rightGain, row.right) << row.name;
    }
}

// What the group's gains do to a member's sound through each output that plays it.
TEST(GroupAudioControlTest, GainsMultiplyIntoTheOutputsAndTheLayerVolume)
{
    struct Row {
        const char* name;
        bool movie;
        Gains output;
        std::vector<Gains> groups;
        bool layerVolume;
        float left;
        float right;
    };
    // The wanted gains are the product of the output's, the groups' and the layer's. The last row
    // is 0.5 * 2 = 1 from output and group, then 0.8 and 0.3 from the layer.
    const Row rows[] = {
        {"音声再生 plain", false, {100, 0}, {}, false, 1.0f, 1.0f},
        {"音声再生 at 0 is silent", false, {0, 0}, {}, false, 0.0f, 0.0f},
        {"音声再生 balance -100", false, {100, -100}, {}, false, 1.0f, 0.0f},
        {"音声再生 in a group at 50, right", false, {100, 0}, {{50, 100}}, false, 0.0f, 0.5f},
        {"音声再生 in two groups at 50", false, {100, 0}, {{50, 0}, {50, 0}}, false, 0.25f, 0.25f},
        {"映像再生 in a group at 50, right", true, {100, 0}, {{50, 100}}, false, 0.0f, 0.5f},
        {"映像再生 balance 50 in a group", true, {100, 50}, {{50, -50}}, false, 0.25f, 0.25f},
        {"with the layer's volume", false, {50, 0}, {{200, 0}}, true, 0.8f, 0.3f},
    };
    for (const Row& row : rows) {
        Render::RenderAudioTargetObject context;
        if (!row.groups.empty()) {
            context.group = runAudioGroups(row.groups);
        }
        if (row.layerVolume) {
            context.layerVolume = std::make_shared<Media::Volume>(Media::Volume{0.8f, 0.3f});
        }
        Media::AudioBuffer mix;
        mix.resize(4, 2);
        mix.clear();
        // One sample is already in the mix, so an output that overwrote the buffer instead of
        // adding to it would fail at index 2 on the right.
        mix.getChannelData(1)[2] = 0.25f;
        auto source = std::make_unique<Media::AudioBuffer>();
        source->resize(4, 2);
        const float samples[4] = {0.5f, -0.75f, 0.125f, -1.0f};
        for (int i = 0; i < 4; ++i) {
            source->getChannelData(0)[i] = samples[i];
            // The right channel is the left one negated, so swapped channels cannot pass
            // unnoticed.
            source->getChannelData(1)[i] = -samples[i];
        }
        if (row.movie) {
            Effect::MovieOutput output;
            output.volume.setValueAt(row.output.volume, 0);
            output.balance.setValueAt(row.output.balance, 0);
            // The output takes ownership of the source here, which is why a new buffer is filled
            // per row and the checks below use the samples array.
            output.outputAudio(context, mix, std::move(source));
        } else {
            Effect::AudioOutput output;
            output.volume.setValueAt(row.output.volume, 0);
            output.balance.setValueAt(row.output.balance, 0);
            output.outputAudio(context, mix, std::move(source));
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(mix.getChannelData(0)[i], samples[i] * row.left) << row.name << " left " << i;
            // The subtraction comes from the negated right channel. In the plain row index 2 is
            // 0.25 - 0.125 = 0.125.
            EXPECT_FLOAT_EQ(mix.getChannelData(1)[i], (i == 2 ? 0.25f : 0.0f) - samples[i] * row.right)
                << row.name << " right " << i;
        }
    }
}

}  // namespace
