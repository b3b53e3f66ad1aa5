/*
 * Small pictures go through the noise reduction filter and are read back, then held against a
 * Python reference, hand-worked values or the input itself. smoothed() is the one route to the
 * filter: it sets the three values, uploads, filters and reads back. noisy() supplies varied
 * pictures whose transparent and near-transparent texels bring out the copying rule, while
 * two-texel pictures isolate the pull of a single neighbour.
 */
#include "effect/filter/NoiseReductionFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "render/RenderVideoTargetObject.h"
#include "tests/effect/filter/ColorReference.h"
#include "tests/effect/filter/BlurReference.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

Image smoothed(const Image& image, double strength, double range, double threshold)
{
    auto filter = ColorReference::registered<Effect::NoiseReductionFilter>();
    filter->strength.setValueAt(strength, 0);
    filter->range.setValueAt(range, 0);
    filter->threshold.setValueAt(threshold, 0);
    Render::RenderVideoTargetObject context;
    return ShaderTest::readBack(*filter->filterVideo(context, ShaderTest::upload(image)));
}

// Varied texels with near-equal neighbours, transparent ones and one below alpha 0.001.
Image noisy(int width, int height)
{
    return ShaderTest::made(width, height, [](int x, int y) {
        if ((x + 3 * y) % 11 == 0) {
            return Pixel{0, 0, 0, 0};
        }
        // (5 + 3 * 4) % 11 is 6, so this texel is not caught by the transparent branch above. Its
        // colour is not zero, so copying it can be told from clearing it.
        if (x == 5 && y == 4) {
            return Pixel{0.0004f, 0.0002f, 0.0f, 0.0008f};
        }
        // a runs from 0.4 to 1.0 and scales the colours, so no channel exceeds alpha. The wobble
        // of at most 0.09 gives small differences to smooth, while blue jumps between 0.2 and 0.45
        // of alpha to give edges.
        const float a = 0.4f + 0.05f * static_cast<float>((x * 7 + y * 3) % 13);
        const float wobble = 0.03f * static_cast<float>((x * 5 + y * 11) % 7) - 0.09f;
        return Pixel{a * (0.5f + wobble), a * (0.3f + 0.02f * static_cast<float>(x % 3)),
                     a * (0.2f + 0.25f * static_cast<float>((x / 4 + y / 3) % 2)), a};
    });
}

TEST(NoiseReductionFilter, MatchesTheThresholdedNeighbourPull)
{
    struct Case {
        int width, height;
        double strength, range, threshold;
        // The reference takes this whole number where the filter takes range, so the 2.6 case also
        // checks that it acts as 3.
        int radius;
    };
    // Radius 8 spans 17 texels, more than the 16 x 12 picture holds, so there each texel has
    // neighbours past an edge.
    const Case cases[] = {
        {16, 12, 100, 2, 20, 2}, {16, 12, 50, 1, 200, 1},  {16, 12, 100, 8, 100, 8},
        {16, 12, 37.5, 2.6, 64, 3}, {100, 100, 100, 2, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " 強さ " << c.strength << " 範囲 "
                                          << c.range << " しきい値 " << c.threshold);
        const Image image = noisy(c.width, c.height);
        const Image got = smoothed(image, c.strength, c.range, c.threshold);
        const Image want = TestSupport::imageReference("filter_reference.py", image,
                                                       "noise " + std::to_string(c.strength) + ' '
                                                           + std::to_string(c.radius) + ' '
                                                           + std::to_string(c.threshold));
        ShaderTest::expectNear(got, want, "smoothed");
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                ASSERT_EQ(got.at(x, y)[3], image.at(x, y)[3]) << "alpha at " << x << ',' << y;
                if (image.at(x, y)[3] < 0.001f) {
                    ASSERT_EQ(got.at(x, y), image.at(x, y)) << "copied at " << x << ',' << y;
                }
            }
        }
    }
}

TEST(NoiseReductionFilter, PullFallsToNothingAtTwiceTheLimit)
{
    // しきい値 64: limit 0.125. Texel 0 of 0.25 has one neighbour, 0.25 + δ; range 1 divides by 9.
    struct Row {
        float delta;
        float pull;
    };
    // Up to the limit the pull equals δ, then it falls off in a straight line: 0.1875 gives 2 *
    // 0.125 - 0.1875 = 0.0625. Negative δ mirrors this.
    const Row rows[] = {{0.0625f, 0.0625f}, {0.125f, 0.125f}, {0.1875f, 0.0625f}, {0.25f, 0.0f},
                        {0.375f, 0.0f},     {-0.125f, -0.125f}, {-0.1875f, -0.0625f}};
    for (const Row& row : rows) {
        const Image pair = ShaderTest::made(2, 1, [&](int x, int) {
            const float v = x == 0 ? 0.25f : 0.25f + row.delta;
            return Pixel{v, v, v, 1.0f};
        });
        const Image got = smoothed(pair, 100, 1, 64);
        EXPECT_NEAR(got.at(0, 0)[0], 0.25f + row.pull / 9.0f, 5e-4f) << "δ " << row.delta;
    }
    // The pull is bounded by the neighbour's alpha.
    const Image faint = ShaderTest::made(2, 1, [](int x, int) {
        return x == 0 ? Pixel{0.25f, 0.25f, 0.25f, 1.0f} : Pixel{0.05f, 0.05f, 0.05f, 0.03125f};
    });
    // The colours differ by -0.2, but only -0.03125 may pull, so about 0.2465 is expected.
    EXPECT_NEAR(smoothed(faint, 100, 1, 200).at(0, 0)[0], 0.25f - 0.03125f / 9.0f, 5e-4f);
}

TEST(NoiseReductionFilter, NoStrengthOrNoThresholdChangesNothing)
{
    const Image image = noisy(16, 12);
    ShaderTest::expectNear(smoothed(image, 0, 4, 100), image, "強さ 0", 0.0f);
    ShaderTest::expectNear(smoothed(image, 100, 4, 0), image, "しきい値 0", 0.0f);
}

}  // namespace
