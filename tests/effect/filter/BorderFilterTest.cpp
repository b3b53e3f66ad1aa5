/*
 * Tests the two filters that draw around a picture, the outline that follows its alpha and the
 * rounded frame line, against references computed on the CPU. borderReference adds up weighted
 * alpha with directCoverage up to size 40 and with sampledCoverage on a reduced copy above it,
 * then puts the picture over the coloured or patterned result; frameReference works from the
 * distance to a rounded rectangle. PatternRender supplies the named buffer that a "*pattern" path
 * looks up in the render's cache. The tests also read the constants a filter leaves in its
 * resource, so those checks must follow the filterVideo call they belong to.
 */
#include "effect/filter/BorderFilter.h"
#include "effect/filter/FrameLineFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effect/EffectEvent.h"
#include "project/Scene.h"
#include "render/ResourceCache.h"
#include "tests/effect/filter/ColorReference.h"
#include "tests/effect/filter/DecorationReference.h"

namespace border_filter_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;
using Buffer = std::unique_ptr<Media::ResourceBuffer>;
using DecorationReference::over;

// A render whose named buffer "*pattern" the pattern items find.
struct PatternRender {
    // A null pattern leaves the cache empty, so that a "*" path finds nothing.
    explicit PatternRender(const Image* pattern)
    {
        if (pattern != nullptr) {
            cache.insert("pattern", ShaderTest::upload(*pattern), static_cast<std::uint64_t>(pattern->width * 4));
        }
        context.resourceCache = &cache;
    }
    // Declared before context, which points to it, so that the cache is destroyed last. For the
    // same pointer a PatternRender must stay where it was made: a copy's context would still refer
    // to the first one's cache.
    Render::ResourceCache cache{1 << 24};
    Render::RenderVideoTargetObject context;
};

// Takes output coordinates, which start at 0; a negative one would give a negative remainder.
Pixel tiled(const Image& pattern, int x, int y)
{
    return pattern.at(x % pattern.width, y % pattern.height);
}

// Each texel the mean of factor x factor source texels, rows first, indices clamped to the picture.
Image reduced(const Image& image, int factor)
{
    // Rounds up so that a partial block at the end still gets a texel: 5 rows at factor 2 become
    // 3.
    const int height = (image.height + factor - 1) / factor;
    const Image rows = ShaderTest::made(image.width, height, [&](int x, int y) {
        Pixel sum{};
        for (int k = 0; k < factor; ++k) {
            // The clamp repeats the last row in a partial block. With 5 rows and factor 2, output
            // row 2 averages row 4 with itself instead of fading toward transparent.
            const Pixel p = image.at(x, std::min(y * factor + k, image.height - 1));
            for (std::size_t c = 0; c < 4; ++c) {
                sum[c] += p[c] / static_cast<float>(factor);
            }
        }
        return sum;
    });
    return ShaderTest::made((image.width + factor - 1) / factor, height, [&](int x, int y) {
        Pixel sum{};
        for (int k = 0; k < factor; ++k) {
            // The second pass reads the first one's result, so each texel ends up as the mean of a
            // factor x factor block.
            const Pixel p = rows.at(std::min(x * factor + k, rows.width - 1), y);
            for (std::size_t c = 0; c < 4; ++c) {
                sum[c] += p[c] / static_cast<float>(factor);
            }
        }
        return sum;
    });
}

// The outline's weighted coverage at output pixel (x, y) of a size s border, before the smoothstep.
float directCoverage(const Image& image, int s, int x, int y)
{
    float sum = 0.0f;
    for (int j = -s; j <= s; ++j) {
        for (int i = -s; i <= s; ++i) {
            // The centre weighs a little over 1, as its distance is below 1. At s = 4 the weights
            // are 1.25 in the centre, 1 at distance 1, 0.5 at distance 3 and 0 from distance 5 on.
            const float w = 1.0f - std::min((std::sqrt(static_cast<float>(i * i + j * j)) - 1.0f) / s, 1.0f);
            if (w > 0.0f) {
                // Output pixel (s, s) is the picture's first texel, hence the shift by s. Many
                // taps fall outside the picture, and the sum counts on at() giving them no alpha.
                sum += w * image.at(x - s + i, y - s + j)[3];
            }
        }
    }
    return sum;
}

// Above a size of 40: taps on the copy reduced by m = s / 40 + 1, bilinear with a transparent border.
float sampledCoverage(const Image& small, int width, int height, int s, int x, int y)
{
    // Size 41 gives m = 2 and o = 43 / 2 = 21, so 43 x 43 taps do the work of a much denser
    // kernel. Both divisions drop the remainder, as the filter's own must for the two to agree.
    const int m = s / 40 + 1;
    const int o = (s + s / 40 + 1) / m;
    // The o taps on one side together span 2 * (m - 1) + s pixels of the full picture, 43 at size
    // 41, so a tap moves about 2.05 pixels. Dividing by the full width turns that into texture
    // coordinates, which hold for the reduced copy too.
    const float stepX = static_cast<float>(2 * (m - 1) + s) / static_cast<float>(width) / static_cast<float>(o);
    const float stepY = static_cast<float>(2 * (m - 1) + s) / static_cast<float>(height) / static_cast<float>(o);
    // The pixel's centre, moved back by the border: output x = s lands on 0.5 / width, the centre
    // of the first texel.
    const float u = (static_cast<float>(x) + 0.5f - static_cast<float>(s)) / static_cast<float>(width);
    const float v = (static_cast<float>(y) + 0.5f - static_cast<float>(s)) / static_cast<float>(height);
    float sum = 0.0f;
    for (int j = -o; j <= o; ++j) {
        for (int i = -o; i <= o; ++i) {
            // Distances here count taps, not pixels, and the full weight ends at half a tap
            // instead of one pixel as in the direct kernel.
            const float w = 1.0f - std::min((std::sqrt(static_cast<float>(i * i + j * j)) - 0.5f) / o, 1.0f);
            if (w > 0.0f) {
                sum += w * ShaderTest::bilinearBorder(small, u + i * stepX, v + j * stepY)[3];
            }
        }
    }
    return sum;
}

// The picture over its outline in colour or in the pattern tiled from the output's corner.
Image borderReference(const Image& image, int s, int b, const Pixel& colour, const Image* pattern)
{
    const bool direct = s <= 40;
    const int radius = direct ? s : (s + s / 40 + 1) / (s / 40 + 1);
    // The square of this is the coverage that counts as solid. Size 5 with blur 5 gives 0.25 + 1 =
    // 1.25 and a limit of 1.5625; size 41 uses its tap radius 21, so blur 10 gives 3.1 and 9.61.
    // Blur 0 leaves 1, the hardest edge.
    const float reach = static_cast<float>(radius) * static_cast<float>(b) / 100.0f + 1.0f;
    const Image small = direct ? Image{} : reduced(image, s / 40 + 1);
    return ShaderTest::made(image.width + 2 * s, image.height + 2 * s, [&](int x, int y) {
        const float coverage = direct ? directCoverage(image, s, x, y)
                                      : sampledCoverage(small, image.width, image.height, s, x, y);
        float e = std::clamp(coverage / (reach * reach), 0.0f, 1.0f);
        // Smoothstep: 0 and 1 stay as they are, and 0.25 becomes 0.15625, which softens both ends
        // of the ramp.
        e = e * e * (3.0f - 2.0f * e);
        // All four channels are scaled, as the colours are premultiplied by alpha.
        const Pixel outline = ShaderTest::scale(pattern ? tiled(*pattern, x, y) : colour, e);
        return over(image.at(x - s, y - s), outline);
    });
}

Image holed(int width, int height)
{
    return DecorationReference::holed(3, width, height);
}

// Premultiplied colours with alpha 0.4 in the first row and 0.7 in the second. The sides 3 and 2
// differ, so a pattern tiled with swapped axes would not match.
const Image kPattern = ShaderTest::made(3, 2, [](int x, int y) {
    const float a = 0.4f + 0.3f * static_cast<float>(y);
    return Pixel{a * 0.3f * static_cast<float>(x), a * 0.5f, a * (1.0f - 0.4f * static_cast<float>(x)), a};
});

TEST(BorderFilter, MatchesTheOutlineOfItsKernels)
{
    const Image clearPattern = ShaderTest::blank(2, 2);
    // limit is the value expected in the shader's constants, (radius * blur / 100 + 1) squared.
    // Sizes 40 and 41 stand on both sides of the change from the direct kernel to the reduced
    // copy. The pattern cases keep a white colour, which would show up if the filter fell back to
    // it.
    const struct Case {
        const char* name;
        int width, height, size, blur;
        std::uint8_t red, green, blue;
        const Image* pattern;
        float limit;
    } cases[] = {
        {"100 x 50 at size 5 in white", 100, 50, 5, 5, 255, 255, 255, nullptr, 1.5625f},
        {"ぼかし 0: limit 1", 12, 9, 3, 0, 40, 200, 90, nullptr, 1.0f},
        {"ぼかし 100 at size 5: limit 36", 12, 9, 5, 100, 255, 0, 128, nullptr, 36.0f},
        {"size 1", 7, 5, 1, 50, 10, 20, 30, nullptr, 2.25f},
        {"size 40: the last direct kernel", 6, 5, 40, 10, 255, 255, 0, nullptr, 25.0f},
        {"size 41: sampled on a half-size copy", 6, 5, 41, 10, 0, 255, 255, nullptr, 9.61f},
        {"size 83: sampled on a third", 9, 7, 83, 0, 255, 255, 255, nullptr, 1.0f},
        {"a pattern", 12, 9, 4, 30, 255, 255, 255, &kPattern, 4.84f},
        {"a pattern on the sampled path", 6, 5, 45, 20, 255, 255, 255, &kPattern, 31.36f},
        {"a transparent pattern", 12, 9, 4, 30, 255, 255, 255, &clearPattern, 4.84f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = holed(c.width, c.height);
        auto filter = ColorReference::registered<Effect::BorderFilter>();
        filter->size.setValueAt(c.size, 0);
        filter->blur.setValueAt(c.blur, 0);
        filter->color.red = c.red;
        filter->color.green = c.green;
        filter->color.blue = c.blue;
        PatternRender render(c.pattern);
        if (c.pattern != nullptr) {
            filter->pattern.setFilePath(L"*pattern");
        }
        Buffer out = filter->filterVideo(render.context, ShaderTest::upload(image));
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.width + 2 * c.size));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.height + 2 * c.size));
        // Checked apart from the picture, so that a wrong limit is reported as such and not only
        // as differing texels.
        EXPECT_NEAR(filter->resource()->constantData.limit, c.limit, 1e-4f);
        const Pixel colour{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f};
        const Image got = ShaderTest::readBack(*out);
        ShaderTest::expectNear(got, borderReference(image, c.size, c.blur, colour, c.pattern), c.name, 4e-3f);
        // Compares addresses, so only the case that uses this very pattern gets the extra check. A
        // transparent pattern is still a pattern: it hides the outline and does not bring the
        // colour back.
        if (c.pattern == &clearPattern) {
            // Nothing shows outside the picture, which is drawn whole.
            EXPECT_EQ(got.at(0, 0)[3], 0.0f);
            // Just left of the picture, where the outline would otherwise be strong.
            EXPECT_EQ(got.at(c.size - 1, c.size + 1)[3], 0.0f);
        }
    }
}

TEST(BorderFilter, WideRegionsOfOneAlphaMatchTheKernelsSum)
{
    // Opaque, half-covered and clear regions many kernels wide beside the fixture's detail: the
    // outline where a kernel sees one alpha throughout, and where it does not.
    Image image = holed(120, 80);
    // The left 40 columns keep the detail. Columns 40 to 79 are opaque above row 40 and half
    // covered below; from column 80 on they are clear above row 50 and a quarter covered below.
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (x >= 40 && x < 80) {
                image(x, y) = y < 40 ? Pixel{0.3f, 0.2f, 0.1f, 1.0f} : Pixel{0.25f, 0.25f, 0.0f, 0.5f};
            } else if (x >= 80) {
                image(x, y) = y < 50 ? Pixel{0, 0, 0, 0} : Pixel{0.1f, 0.1f, 0.1f, 0.25f};
            }
        }
    }
    struct Case {
        const char* name;
        int size, blur;
    };
    // The largest kernel here, size 12, is 25 texels wide and so fits inside a region 40 wide,
    // away from its borders. Nearer to a border it sees two alphas, and both situations have to
    // give the plain sum.
    const Case cases[] = {{"size 5, ぼかし 100", 5, 100}, {"size 12, ぼかし 60", 12, 60}, {"size 3, ぼかし 0", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = ColorReference::registered<Effect::BorderFilter>();
        filter->size.setValueAt(c.size, 0);
        filter->blur.setValueAt(c.blur, 0);
        PatternRender render(nullptr);
        Buffer out = filter->filterVideo(render.context, ShaderTest::upload(image));
        ShaderTest::expectNear(ShaderTest::readBack(*out),
                               borderReference(image, c.size, c.blur, {1, 1, 1, 1}, nullptr), c.name, 4e-3f);
    }
}

TEST(BorderFilter, TheKernelWeightsAndTheReducedPaths)
{
    // A single half-covered texel: the coverage around it is half the weight at that distance.
    const Image dot = ShaderTest::made(1, 1, [](int, int) { return Pixel{0.5f, 0.5f, 0.5f, 0.5f}; });
    auto filter = ColorReference::registered<Effect::BorderFilter>();
    Render::RenderVideoTargetObject context;
    filter->size.setValueAt(4, 0);
    filter->blur.setValueAt(100, 0);
    const Image got = ShaderTest::readBack(*filter->filterVideo(context, ShaderTest::upload(dot)));
    // Size 4 at blur 100 gives a radius of 4 * 1 + 1 = 5, squared.
    const float limit = 25.0f;
    // The alpha a lone tap of this weight leaves: the dot's alpha 0.5 times the weight over the
    // limit, then the smoothstep. A weight of 1 gives e = 0.02 and about 0.0012.
    auto shown = [&](float weight) {
        const float e = 0.5f * weight / limit;
        return e * e * (3.0f - 2.0f * e);
    };
    // Centre 1 + 1 / range (under the picture), 1 at distance 1, 1 - (d - 1) / range between, 0 from range + 1 on.
    EXPECT_NEAR(got.at(4, 4)[3], 0.5f + 0.5f * shown(1.25f), 1e-3f);
    // The dot sits at (4, 4) in the 9 x 9 output, so this is distance 1 and the next line distance
    // 3.
    EXPECT_NEAR(got.at(5, 4)[3], shown(1.0f), 1e-3f);
    EXPECT_NEAR(got.at(7, 4)[3], shown(0.5f), 1e-3f);
    // Offset (4, 3) is exactly distance 5, the first at which the weight is 0.
    EXPECT_NEAR(got.at(8, 7)[3], 0.0f, 1e-6f);
    EXPECT_NEAR(got.at(0, 0)[3], 0.0f, 1e-6f);
    EXPECT_EQ(filter->resource()->constantData.range, 4);
    EXPECT_NEAR(filter->resource()->constantData.inverseRange, 0.25f, 1e-7f);

    // 40 draws 81 x 81 taps; 41 draws 43 x 43 on a copy half the size reaching 43 pixels; 500 uses m = 13, 39 taps.
    const struct {
        // Size 80 gives factor 80 / 40 + 1 = 3 and radius (80 + 3) / 3 = 27.
        int size, factor, radius;
    } reductions[] = {{41, 2, 21}, {80, 3, 27}, {500, 13, 39}};
    for (const auto& r : reductions) {
        const Effect::BorderFilter::Reduction got = Effect::BorderFilter::reductionOf(r.size);
        EXPECT_EQ(got.factor, r.factor) << r.size;
        EXPECT_EQ(got.radius, r.radius) << r.size;
    }
    filter->size.setValueAt(40, 0);
    (void)filter->filterVideo(context, ShaderTest::upload(dot));
    // On the direct path range is the size itself; past 40 it becomes the tap radius, 21 for size
    // 41.
    EXPECT_EQ(filter->resource()->constantData.range, 40);
    filter->size.setValueAt(41, 0);
    (void)filter->filterVideo(context, ShaderTest::upload(holed(6, 5)));
    // A reference to the resource's constants, so it shows the values of the latest run.
    const auto& c = filter->resource()->constantData;
    EXPECT_EQ(c.range, 21);
    // Undoes the two divisions in the step, by the width 6 and the radius 21, and leaves the 43
    // pixels spanned.
    EXPECT_NEAR(c.step[0] * 6.0f * 21.0f, 43.0f, 1e-4f);
    // One over the picture's height of 5.
    EXPECT_NEAR(c.ratio[1], 0.2f, 1e-7f);
}

// A size of 0.4 rounds to 0, and the filter returns its input before it looks for the pattern. The
// count of 0 shows that no fetch took place; the same filter at size 1 then fetches once.
TEST(BorderFilter, SizeZeroPassesTheBufferItselfWithoutThePattern)
{
    auto filter = ColorReference::registered<Effect::BorderFilter>();
    filter->size.setValueAt(0.4, 0);
    filter->pattern.setFilePath(L"*pattern");
    PatternRender render(&kPattern);
    Buffer input = ShaderTest::upload(holed(6, 6));
    Media::ResourceBuffer* raw = input.get();
    EXPECT_EQ(filter->filterVideo(render.context, std::move(input)).get(), raw);
    // The named buffer is counted on its first fetch.
    EXPECT_EQ(static_cast<std::int32_t>(filter->pattern.frameCount), 0);
    filter->size.setValueAt(1, 0);
    (void)filter->filterVideo(render.context, ShaderTest::upload(holed(6, 6)));
    EXPECT_EQ(static_cast<std::int32_t>(filter->pattern.frameCount), 1);
}

TEST(BorderFilter, AMissingPatternFallsBackToTheColour)
{
    const Image image = holed(9, 6);
    auto filter = ColorReference::registered<Effect::BorderFilter>();
    filter->size.setValueAt(3, 0);
    // Green and blue stay at their defaults, so the expected outline is cyan, and the reference's
    // blur of 5 is the default as well.
    filter->color.red = 0;
    filter->pattern.setFilePath(L"*nothing");
    PatternRender render(nullptr);
    const Image got = ShaderTest::readBack(*filter->filterVideo(render.context, ShaderTest::upload(image)));
    ShaderTest::expectNear(got, borderReference(image, 3, 5, {0, 1, 1, 1}, nullptr), "colour", 4e-3f);
}

// The frame line: e the distance inside the outer rounded rectangle; the line below len, the
// picture inside, both edges antialiased over one pixel.
Image frameReference(const Image& image, int s, int gx, int gy, int round, const Pixel& colour,
                     const Image* pattern)
{
    // A gap may be negative and pull the frame inward: width 30 with size 10 and gap -10 stays 30,
    // and the line covers the outer ten columns on each side.
    const int w = image.width + 2 * (s + gx);
    const int h = image.height + 2 * (s + gy);
    // A rounding larger than half the shorter side is cut to it. A 120 x 70 frame turns 1000 into
    // 35, which makes the short ends semicircles.
    const float radius = static_cast<float>(std::min({round, w / 2, h / 2}));
    // Half the output's width plus 0.5, which puts the outermost pixel's centre at distance 1, so
    // a straight edge starts at full strength. At w = 120 that is 60.5 - 59.5.
    const float distX = static_cast<float>(image.width + 1) / 2.0f + static_cast<float>(s + gx);
    const float distY = static_cast<float>(image.height + 1) / 2.0f + static_cast<float>(s + gy);
    return ShaderTest::made(w, h, [&](int x, int y) {
        const float dx = distX - std::abs(static_cast<float>(x) + 0.5f - static_cast<float>(w) / 2.0f);
        const float dy = distY - std::abs(static_cast<float>(y) + 0.5f - static_cast<float>(h) / 2.0f);
        const float m = std::min(dx, dy);
        const float cx = dx - radius;
        const float cy = dy - radius;
        // Only where both distances are below the radius does the arc count: the distance is then
        // measured from the arc's centre. Along the straight parts the nearer side decides.
        const float e = cx < 0.0f && cy < 0.0f ? std::min(radius - std::sqrt(cx * cx + cy * cy), m) : m;
        const Pixel stroke = pattern ? tiled(*pattern, x, y) : colour;
        // Beyond the arc, in the corners the rounding cuts away.
        if (e < 0.0f) {
            return Pixel{0, 0, 0, 0};
        }
        // Within the line; the first pixel of distance fades in, which smooths the arc.
        if (e < static_cast<float>(s)) {
            return ShaderTest::scale(stroke, std::min(e, 1.0f));
        }
        // Goes from line to picture over one pixel. The stroke factor is 0 at size 0, so no colour
        // gets into a frame without a line, and in a gap the coordinates lie outside the picture,
        // which relies on at() being transparent there.
        const float k = std::min(e - static_cast<float>(s), 1.0f);
        return ShaderTest::mix(ShaderTest::scale(stroke, std::min(static_cast<float>(s), 1.0f)),
                               image.at(x - s - gx, y - s - gy), k);
    });
}

struct FrameCase {
    const char* name;
    int width, height;
    double x, y, size, round;
    int outWidth, outHeight;
    // Defaults to none, so the rows without a pattern can leave it out.
    const Image* pattern = nullptr;
};

TEST(FrameLineFilter, MatchesTheRoundedFrameAroundThePicture)
{
    // The output is width + 2 * (size + x) by height + 2 * (size + y), with the size rounded
    // first. Size 0.6 counts as 1, so 13 x 7 with gaps of 1 becomes 17 x 11; size 3 with Y -2 adds
    // just one row above and below.
    const FrameCase cases[] = {
        {"defaults on 100 x 50", 100, 50, 0, 0, 10, 0, 120, 70},
        {"X 5 leaves a gap left and right", 100, 50, 5, 0, 10, 0, 130, 70},
        {"X -10 draws over the border columns", 30, 20, -10, 0, 10, 0, 30, 40},
        {"Y -2, size 3, rounded 6", 21, 15, 1, -2, 3, 6, 29, 17},
        {"丸み 1000 clamps to 35: semicircular ends", 100, 50, 0, 0, 10, 1000, 120, 70},
        {"a tiled pattern, rounded", 20, 12, 2, 1, 4, 5, 32, 22, &kPattern},
        {"size 0 copies the picture", 13, 7, 0, 0, 0, 0, 13, 7},
        {"half-pixel size", 13, 7, 1, 1, 0.6, 3, 17, 11},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = holed(c.width, c.height);
        auto filter = ColorReference::registered<Effect::FrameLineFilter>();
        filter->x.setValueAt(c.x, 0);
        filter->y.setValueAt(c.y, 0);
        filter->size.setValueAt(c.size, 0);
        filter->roundness.setValueAt(c.round, 0);
        filter->color.red = 250;
        filter->color.green = 120;
        filter->color.blue = 10;
        PatternRender render(c.pattern);
        if (c.pattern != nullptr) {
            filter->pattern.setFilePath(L"*pattern");
        }
        Buffer input = ShaderTest::upload(image);
        Media::ResourceBuffer* raw = input.get();
        Buffer out = filter->filterVideo(render.context, std::move(input));
        // Even at size 0 the frame draws into a new buffer, whereas the outline hands its input
        // back.
        ASSERT_NE(out.get(), raw);
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.outWidth));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.outHeight));
        // Rounds with the filter's own helper, so that reference and filter agree on half-pixel
        // sizes.
        const int s = Effect::EffectItemNumber::roundToUnit(c.size);
        const Image want = frameReference(image, s, static_cast<int>(c.x), static_cast<int>(c.y),
                                          static_cast<int>(c.round), {250 / 255.0f, 120 / 255.0f, 10 / 255.0f, 1.0f},
                                          c.pattern);
        ShaderTest::expectNear(ShaderTest::readBack(*out), want, c.name, 3e-3f);
        if (c.round == 1000) {
            EXPECT_EQ(filter->resource()->constantData.radius, 35.0f);
        }
    }
}

TEST(FrameLineFilter, TheColourIsTheStoredOneAndNoPixelLeftGivesNoImage)
{
    // A "拡張色設定" behind the filter changes the colour items that ask for it; the frame reads its bytes.
    const Image image = holed(10, 8);
    auto filter = ColorReference::registered<Effect::FrameLineFilter>();
    filter->size.setValueAt(2, 0);
    filter->color.red = 20;
    filter->color.green = 40;
    filter->color.blue = 60;
    ColorReference::RisingRed expanded;
    Render::RenderVideoTargetObject context;
    expanded.place(context, filter, 15);
    const Image want = frameReference(image, 2, 0, 0, 0, {20 / 255.0f, 40 / 255.0f, 60 / 255.0f, 1}, nullptr);
    ShaderTest::expectNear(ShaderTest::readBack(*filter->filterVideo(context, ShaderTest::upload(image))), want,
                           "stored colour", 3e-3f);

    // The width would be 10 + 2 * (10 - 1000), below zero, so there is nothing to draw and the
    // caller gets a null buffer, not the input.
    filter->x.setValueAt(-1000, 0);
    filter->size.setValueAt(10, 0);
    // A fresh context, without the colour setting placed in the other one.
    Render::RenderVideoTargetObject plain;
    EXPECT_EQ(filter->filterVideo(plain, ShaderTest::upload(image)), nullptr);
}

// The pattern's answers are the border's for both filters.
template <class Filter>
void expectPatternAnswers()
{
    // Made directly, without shared resources, as these questions need no drawing.
    auto filter = std::make_shared<Filter>();
    Edit::Scene scene(3, 0);
    // 60 / 2 is 30 frames a second, so frame 45 lies at 1.5 seconds. The -1 put in time beforehand
    // shows that the call writes it.
    scene.videoRate = 60;
    scene.videoScale = 2;
    double time = -1;
    EXPECT_TRUE(filter->getReferenceSceneTime(scene, 45, time));
    EXPECT_DOUBLE_EQ(time, 1.5);
    // A pattern read from a file refers to no scene, which the index reports as -1. The path has
    // to be cleared before sceneId counts.
    filter->pattern.setFilePath(L"/m/pattern.png");
    EXPECT_EQ(filter->getReferenceSceneIndex(), -1);
    EXPECT_FALSE(filter->usesReferenceScene(scene));
    filter->pattern.path.clear();
    filter->pattern.sceneId = 3;
    EXPECT_EQ(filter->getReferenceSceneIndex(), 3);
    EXPECT_TRUE(filter->usesReferenceScene(scene));
    Edit::Scene other(4, 1);
    EXPECT_FALSE(filter->usesReferenceScene(other));
    // Pairs of description and pattern, separated by NULs. The explicit length is needed because
    // construction from the bare literal would stop at the first NUL; 33 takes in the literal's
    // own terminator, so the list ends with two.
    filter->pattern.filter = std::wstring(L"Image (*.png;*.jpg)\0*.png;*.jpg\0", 33);
    Effect::EffectEvent event;
    // The extension is compared without regard to case, so .JPG passes for *.jpg, while an empty
    // list of files is refused.
    EXPECT_TRUE(filter->acceptsFileExtension(event, {L"/m/a.JPG"}));
    EXPECT_FALSE(filter->acceptsFileExtension(event, {L"/m/a.wav"}));
    EXPECT_FALSE(filter->acceptsFileExtension(event, {}));
}

TEST(BorderFilter, ThePatternAnswersOfBothFilters)
{
    expectPatternAnswers<Effect::BorderFilter>();
    expectPatternAnswers<Effect::FrameLineFilter>();
}

}  // namespace

}  // namespace border_filter_test
