/*
 * Tests three audio filters by running filterAudio on a generated block and comparing the samples
 * with values worked out in double precision. Each test builds an AudioFrame for the scene, object
 * and position, sets the filter's tracks and moves the block in. Volume changes only the gains in
 * the context, while fade and mono change the samples. Guard values behind the padded end of the
 * planes catch a filter that writes too far.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/filter/AudioFadeFilter.h"
#include "effect/filter/AudioMonoFilter.h"
#include "effect/filter/AudioVolume.h"
#include "media/AudioBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioTargetObject.h"

namespace audio_filter_test {

namespace {

constexpr float kGuard = 123.0f;
// The counts sit around a group of 8, where a loop over whole groups and its remainder meet; they
// pad to 8, 8, 8, 16 and 1608 samples.
const std::int32_t kCounts[] = {1, 7, 8, 9, 1601};

// A block of count samples whose planes own room past their padded end, filled with guard values
// that no filter may touch.
std::unique_ptr<Media::AudioBuffer> guardedBlock(std::int32_t count, std::int32_t channels)
{
    auto block = std::make_unique<Media::AudioBuffer>();
    // The larger size comes first so that the planes keep spare room after the second resize; the
    // guards need that room.
    block->resize(count + 64, channels);
    block->resize(count, channels);
    const std::int32_t padded = (count + 7) / 8 * 8;
    for (std::int32_t c = 0; c < channels; ++c) {
        float* plane = block->getChannelData(c);
        for (std::int32_t i = 0; i < count; ++i) {
            // Values run from -100/128 to 99/128, exact in a float and never equal to kGuard. The
            // pattern repeats only after 200 samples, and the shift of 11 makes the channels
            // differ.
            plane[i] = static_cast<float>((i * 37 + c * 11) % 200 - 100) / 128.0f;
        }
        // capacity is in bytes, hence the division by 4. Samples from count up to padded get no
        // guard, so filters may write whole groups of 8: with 9 samples, 9 to 15 are free and the
        // guards begin at 16.
        std::fill(plane + padded, plane + block->left.capacity / 4, kGuard);
    }
    return block;
}

std::vector<double> plane(const Media::AudioBuffer& block, std::int32_t channel)
{
    const float* p = block.getChannelData(channel);
    return std::vector<double>(p, p + block.sampleCount);
}

// The padding formula must stay the same as in guardedBlock. A failing ASSERT leaves only this
// helper, so the calling test goes on.
void expectGuards(const Media::AudioBuffer& block)
{
    const std::int32_t padded = (block.sampleCount + 7) / 8 * 8;
    for (std::int32_t c = 0; c < block.channels; ++c) {
        const float* p = block.getChannelData(c);
        for (std::int32_t i = padded; i < static_cast<std::int32_t>(block.left.capacity / 4); ++i) {
            ASSERT_EQ(p[i], kGuard) << "channel " << c << " index " << i;
        }
    }
}

void expectPlane(const Media::AudioBuffer& block, std::int32_t channel, const std::vector<double>& want)
{
    const float* p = block.getChannelData(channel);
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_NEAR(p[i], want[i], 1e-6) << "channel " << channel << " sample " << i;
    }
}

// The filter hands the very block on with its samples unchanged.
void expectPassedOn(Effect::EffectBase& filter, Render::RenderAudioTargetObject& context)
{
    auto block = guardedBlock(1601, 2);
    // The samples are copied before the block is moved into the filter; given serves only to
    // compare the address, which shows that the same block came back.
    const std::vector<double> left = plane(*block, 0);
    const std::vector<double> right = plane(*block, 1);
    const Media::AudioBuffer* given = block.get();
    auto out = filter.filterAudio(context, std::move(block));
    ASSERT_EQ(out.get(), given);
    expectPlane(*out, 0, left);
    expectPlane(*out, 1, right);
}

// A 30 fps scene and an object over first..last at frame position `time`.
struct AudioFrame {
    // context points at this struct's own scene, so an AudioFrame has to stay where it was built;
    // a copy would still point at the first one's scene.
    AudioFrame(std::int32_t first, std::int32_t last, double time)
        : object(std::make_shared<Edit::Object>(0, first, last))
    {
        scene.videoRate = 30;
        scene.videoScale = 1;
        context.scene = &scene;
        context.object = object;
        // The frame is cut to a whole number while time keeps the fraction: 7.5 gives frame 7 and
        // time 7.5.
        context.frame = static_cast<std::int32_t>(time);
        context.time = time;
        context.updateSectionTime();
    }
    Edit::Scene scene{1, 0};
    std::shared_ptr<Edit::Object> object;
    Render::RenderAudioTargetObject context;
};

// Volume scales both gains and pan lowers only the side it turns away from: volume 100 with pan
// -40 leaves the left at 0.5 and takes the right to 2 * 0.6 = 1.2. Starting gains other than 1
// show that the filter multiplies them instead of replacing them.
TEST(AudioFilter, VolumeSetsTheGainsAndLeavesTheSamples)
{
    struct Row {
        double volume, pan;
        float left, right;
    };
    // Gains start at (0.5, 2).
    const Row rows[] = {
        {100, 0, 0.5f, 2.0f},  {50, 100, 0.0f, 1.0f},  {50, -100, 0.25f, 0.0f},
        {200, 25, 0.75f, 4.0f}, {0, 0, 0.0f, 0.0f},    {100, -40, 0.5f, 1.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.volume) + " " + std::to_string(row.pan));
        AudioFrame frame(0, 99, 10);
        frame.context.objectGainLeft = 0.5f;
        frame.context.objectGainRight = 2.0f;
        Effect::AudioVolume volume;
        volume.volume.setValueAt(row.volume, 0);
        volume.pan.setValueAt(row.pan, 0);
        expectPassedOn(volume, frame.context);
        EXPECT_FLOAT_EQ(frame.context.objectGainLeft, row.left);
        EXPECT_FLOAT_EQ(frame.context.objectGainRight, row.right);
    }
}

// The fade's gains at the block's start and end, in double precision.
struct Gains {
    double start = 1.0;
    double end = 1.0;
};

// t is the time since the first frame and r the time left to the last, in seconds at 30 fps. The
// block's start alone decides whether a phase applies. With phases of 0.5 s on frames 0 to 20,
// position 12 starts at 0.8 for the fade-in and 16/30 for the fade-out, and the smaller is used.
Gains fadeGains(double fin, double fout, std::int32_t first, std::int32_t last, double time)
{
    const double d = 1.0 / 30.0;
    const double t = (time - first) * d;
    const double r = (last - first) * d - t;
    Gains g;
    if (fin > 0 && fin > t) {
        g.start = std::clamp(t / fin, 0.0, 1.0);
        g.end = std::clamp((t + d) / fin, 0.0, 1.0);
    }
    if (fout > 0 && fout > r) {
        g.start = std::min(g.start, std::clamp(r / fout, 0.0, 1.0));
        // On the last frame r is 0 and r - d is negative; the clamp holds the end gain at 0.
        g.end = std::min(g.end, std::clamp((r - d) / fout, 0.0, 1.0));
    }
    return g;
}

TEST(AudioFilter, FadeRampsEachBlockBetweenTheGainsAtItsEnds)
{
    struct Row {
        const char* name;
        double fin, fout;
        std::int32_t first, last;
        double time;
        // The worked gains, checked against the reference before the samples are.
        double start, end;
    };
    const Row rows[] = {
        {"fade-in, first frame", 1.0, 0.0, 0, 299, 0, 0.0, 1.0 / 30},
        {"fade-in, half way", 1.0, 0.0, 0, 299, 15, 0.5, 16.0 / 30},
        {"fade-in over from 1 s", 1.0, 0.0, 0, 299, 30, 1.0, 1.0},
        {"fade-out, last frame", 0.0, 1.0, 100, 399, 399, 0.0, 0.0},
        {"fade-out, a frame before the last", 0.0, 1.0, 100, 399, 398, 1.0 / 30, 0.0},
        {"both phases overlap, the smaller wins", 0.5, 0.5, 0, 20, 12, 16.0 / 30, 14.0 / 30},
        {"object shorter than both phases, start", 2.0, 2.0, 0, 10, 0, 0.0, 1.0 / 60},
        {"fractional position", 1.0, 0.0, 0, 299, 7.5, 0.25, 8.5 / 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Gains g = fadeGains(row.fin, row.fout, row.first, row.last, row.time);
        ASSERT_NEAR(g.start, row.start, 1e-12);
        ASSERT_NEAR(g.end, row.end, 1e-12);
        for (const std::int32_t channels : {1, 2}) {
            for (const std::int32_t count : kCounts) {
                SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(count) + " samples");
                AudioFrame frame(row.first, row.last, row.time);
                Effect::AudioFadeFilter fade;
                fade.fadeIn.setValueAt(row.fin, 0);
                fade.fadeOut.setValueAt(row.fout, 0);
                auto block = guardedBlock(count, channels);
                std::vector<std::vector<double>> want;
                for (std::int32_t c = 0; c < channels; ++c) {
                    want.push_back(plane(*block, c));
                    for (std::int32_t i = 0; i < count; ++i) {
                        // Dividing by count, not count - 1, stops the last sample one step before
                        // the end gain, where the next block starts. From 0.5 to 16/30 over 8
                        // samples each step is 1/240.
                        want.back()[i] *= g.start + i * (g.end - g.start) / count;
                    }
                }
                auto out = fade.filterAudio(frame.context, std::move(block));
                ASSERT_TRUE(out);
                for (std::int32_t c = 0; c < channels; ++c) {
                    expectPlane(*out, c, want[c]);
                }
                expectGuards(*out);
            }
        }
    }
}

// A phase of length 0 means no fade, even on the object's first and last frames. At frame 150 both
// ends are about 5 s away, well outside phases of 0.5 s.
TEST(AudioFilter, FadeWithoutPhasesOrAwayFromTheEndsPassesTheBlock)
{
    struct Row {
        const char* name;
        double fin, fout, time;
    };
    const Row rows[] = {
        {"in and out 0, first frame", 0.0, 0.0, 0},
        {"in and out 0, last frame", 0.0, 0.0, 299},
        {"the middle", 0.5, 0.5, 150},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AudioFrame frame(0, 299, row.time);
        Effect::AudioFadeFilter fade;
        fade.fadeIn.setValueAt(row.fin, 0);
        fade.fadeOut.setValueAt(row.fout, 0);
        expectPassedOn(fade, frame.context);
    }
}

TEST(AudioFilter, MonoPutsTheWeightedSumOnBothChannels)
{
    struct Row {
        double ratio;
        double wl, wr;
    };
    // 0: L + R, not the mean; -100 the left channel alone, 100 the right.
    const Row rows[] = {{0, 1, 1}, {-100, 1, 0}, {100, 0, 1}, {37.5, 0.625, 1}, {-80, 1, 0.2}};
    for (const Row& row : rows) {
        for (const std::int32_t channels : {1, 2}) {
            for (const std::int32_t count : kCounts) {
                SCOPED_TRACE(std::to_string(row.ratio) + ", " + std::to_string(channels) + " channels, " +
                             std::to_string(count) + " samples");
                AudioFrame frame(0, 99, 10);
                Effect::AudioMonoFilter mono;
                mono.ratio.setValueAt(row.ratio, 0);
                auto block = guardedBlock(count, channels);
                const std::vector<double> left = plane(*block, 0);
                // A mono block's right channel is its one plane.
                const std::vector<double> right = plane(*block, channels - 1);
                std::vector<double> want(left.size());
                // For a mono block left and right hold the same samples, so ratio 0 expects each
                // sample doubled.
                for (std::size_t i = 0; i < want.size(); ++i) {
                    want[i] = row.wl * left[i] + row.wr * right[i];
                }
                auto out = mono.filterAudio(frame.context, std::move(block));
                ASSERT_TRUE(out);
                expectPlane(*out, 0, want);
                expectPlane(*out, 1, want);
                expectGuards(*out);
            }
        }
    }
}

}  // namespace

}  // namespace audio_filter_test
