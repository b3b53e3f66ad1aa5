/*
 * Checks the colour correction, tint and channel shift filters by running each on a small uploaded
 * picture and comparing the result with the same formula evaluated on the CPU. The functions
 * corrected, tinted and shifted are those formulas, working on premultiplied texels one at a time.
 * Each test sets the filter's tracks, calls filterVideo with a render context and reads the result
 * back. registered hands out a new instance on every call, so a value a test leaves unset is the
 * class's default and nothing carries over between cases.
 */
#include "effect/filter/ColorFilter.h"
#include "effect/filter/ColorShiftFilter.h"
#include "effect/filter/MonochromeFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/RenderVideoTargetObject.h"
#include "tests/effect/filter/ColorReference.h"

namespace {

using namespace ColorReference;
// Named here: a file beside this one in a unity batch opens Effect, which has a Yuv too.
using ColorReference::Yuv;
using ColorReference::yuvOf;
using ShaderTest::made;
using ShaderTest::readBack;
using ShaderTest::upload;

// 8 x 4 of varied colours, with values above 1 and below 0, a transparent and a translucent texel.
Image picture()
{
    Image image = ShaderTest::fixture(5, 8, 4);
    // Alpha 0.0005 is below the 0.001 limit under which the correction leaves a texel alone. The
    // texel at (2, 0) is premultiplied with alpha 0.25, so its straight colour is 0.4, 0.8, 0.2,
    // and the opaque white at (3, 0) is read by the expanded colour test.
    image(0, 0) = {0, 0, 0, 0.0005f};
    image(1, 0) = {1.25f, -0.25f, 0.5f, 1.0f};
    image(2, 0) = {0.1f, 0.2f, 0.05f, 0.25f};
    image(3, 0) = {1, 1, 1, 1};
    return made(8, 4, [&](int x, int y) { return image.at(x, y); });
}

// Hue is in degrees; the other numbers are percentages with 100 as the neutral value.
struct Correction {
    double brightness, contrast, hue, luminance, saturation;
    bool saturate;
};

// Divides the alpha out, turns and scales the chroma in YUV, applies contrast and brightness, and
// multiplies the alpha back in. The order matters: contrast works around 0.5 of the straight
// colour, which premultiplied values would shift.
Pixel corrected(const Pixel& c, const Correction& k)
{
    const float a = c[3];
    // Returns before the division by alpha below, which would blow up for a texel that is almost
    // or fully transparent.
    if (a < 0.001f) {
        return c;
    }
    const float contrast = static_cast<float>(k.contrast / 100.0);
    // Folds both settings into one offset so that contrast pivots on mid grey. At 100 and 100 it
    // is -0.5 + 0.5 = 0. At brightness 110 and contrast 120 it is -0.4 x 1.2 + 0.5 = 0.02, which
    // takes 0.5 to 0.62.
    const float brightness = static_cast<float>((k.brightness / 100.0 - 1.5) * contrast + 0.5);
    const float hue = static_cast<float>(k.hue * 0.017453292);
    const float luminance = static_cast<float>(k.luminance / 100.0);
    const float chroma = static_cast<float>(k.saturation / 100.0);
    std::array<float, 3> rgb{c[0] / a, c[1] / a, c[2] / a};
    // Neutral settings skip the YUV round trip, whose rounded coefficients do not return quite the
    // same colour. A hue of 360 is not 0 here, so it goes through the conversion and comes back
    // only approximately.
    if (!(hue == 0.0f && luminance == 1.0f && chroma == 1.0f)) {
        const Yuv yuv = yuvOf(rgb[0], rgb[1], rgb[2]);
        // A rotation of the chroma pair by the hue angle, scaled by saturation: at 90 degrees u
        // becomes -v and v becomes the old u. Luma is scaled separately.
        const float u = (yuv[1] * std::cos(hue) - yuv[2] * std::sin(hue)) * chroma;
        const float v = (yuv[1] * std::sin(hue) + yuv[2] * std::cos(hue)) * chroma;
        rgb = rgbOf(yuv[0] * luminance, u, v);
    }
    float out = a;
    for (float& channel : rgb) {
        channel = channel * contrast + brightness;
        // The clamp acts on the straight colour, before alpha is multiplied back in, so a
        // saturated channel can never exceed the texel's alpha.
        if (k.saturate) {
            channel = std::clamp(channel, 0.0f, 1.0f);
        }
    }
    if (k.saturate) {
        out = std::clamp(out, 0.0f, 1.0f);
    }
    return {rgb[0] * out, rgb[1] * out, rgb[2] * out, out};
}

TEST(ColorFilter, MatchesTheCorrectionFormula)
{
    // Covers the neutral settings with and without saturation, zero contrast, zero luminance with
    // zero saturation, and hues of one full turn either way and of ten turns.
    const Correction cases[] = {
        {100, 100, 0, 100, 100, true},     {100, 100, 0, 100, 100, false},  {110, 120, 30, 100, 130, true},
        {110, 120, 30, 100, 130, false},   {100, 0, 0, 100, 100, true},     {200, 100, 0, 100, 100, false},
        {0, 150, -45, 80, 60, false},      {100, 100, 0, 0, 0, true},       {100, 100, 360, 100, 100, false},
        {100, 100, -360, 100, 100, false}, {100, 100, 3600, 120, 100, true},
    };
    const Image image = picture();
    Render::RenderVideoTargetObject context;
    for (const Correction& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.brightness << ' ' << c.contrast << ' ' << c.hue << ' ' << c.luminance
                                          << ' ' << c.saturation << ' ' << c.saturate);
        auto filter = registered<Effect::ColorFilter>();
        filter->brightness.setValueAt(c.brightness, 0);
        filter->contrast.setValueAt(c.contrast, 0);
        filter->hue.setValueAt(c.hue, 0);
        filter->luminance.setValueAt(c.luminance, 0);
        filter->saturation.setValueAt(c.saturation, 0);
        filter->saturate.value = c.saturate;
        const Image got = readBack(*filter->filterVideo(context, upload(image)));
        ShaderTest::expectNear(got, made(8, 4, [&](int x, int y) { return corrected(image.at(x, y), c); }),
                               "output", 3e-3f);
    }
}

TEST(ColorFilter, GoldenResults)
{
    const Image image = picture();
    Render::RenderVideoTargetObject context;
    // Brightness is not a parameter and keeps its default; the first check below holds only if
    // that default is neutral.
    const auto run = [&](double contrast, double hue, double luminance, double saturation, bool saturate) {
        auto filter = registered<Effect::ColorFilter>();
        filter->contrast.setValueAt(contrast, 0);
        filter->hue.setValueAt(hue, 0);
        filter->luminance.setValueAt(luminance, 0);
        filter->saturation.setValueAt(saturation, 0);
        filter->saturate.value = saturate;
        return readBack(*filter->filterVideo(context, upload(image)));
    };
    // The defaults return the picture, values outside 0..1 included when not saturating.
    ShaderTest::expectNear(run(100, 0, 100, 100, false), image, "defaults");
    // With contrast 0 the offset alone is left, 0.5 in every channel, which premultiplied is half
    // the alpha. With luminance and saturation both 0, Y, U and V all vanish and the colour is
    // black.
    const Image flat = run(0, 0, 100, 100, true);
    const Image black = run(100, 0, 0, 0, true);
    const Image turned = run(100, 360, 100, 100, false);
    const Image back = run(100, -360, 100, 100, false);
    for (int y = 0; y < 4; ++y) {
        // Starts at 1 because the nearly transparent texel at (0, 0) passes through unchanged and
        // would not meet these expectations.
        for (int x = 1; x < 8; ++x) {
            const float a = image.at(x, y)[3];
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_NEAR(flat.at(x, y)[ch], 0.5f * a, 2e-3f) << "コントラスト 0 at " << x << ',' << y;
                EXPECT_NEAR(black.at(x, y)[ch], 0.0f, 2e-3f) << "輝度 and 彩度 0";
                EXPECT_NEAR(turned.at(x, y)[ch], image.at(x, y)[ch], 3e-3f) << "色相 360";
                EXPECT_NEAR(back.at(x, y)[ch], image.at(x, y)[ch], 3e-3f) << "色相 -360";
            }
        }
    }
    EXPECT_EQ(turned.at(0, 0), image.at(0, 0)) << "alpha below 0.001 passes unchanged";
    EXPECT_GT(run(100, 0, 100, 100, false).at(1, 0)[0], 1.2f) << "kept above 1";
    EXPECT_EQ(run(100, 0, 100, 100, true).at(1, 0)[0], 1.0f) << "clamped";
}

// Strength is a percentage and the colour channels run from 0 to 255; keep leaves the picture's
// own luma in place.
struct Tint {
    double strength;
    int color[3];
    bool keep;
};

// Blends each YUV component from the texel towards the tint. With keep set, the luma level is 0
// and only the chroma moves, so full strength with white, whose chroma is 0, gives a grey version
// of the picture.
Pixel tinted(const Pixel& c, const Tint& k)
{
    const float s = static_cast<float>(k.strength / 100.0);
    const float level[3] = {k.keep ? 0.0f : s, s, s};
    const Yuv target = yuvOf(k.color[0] / 255.0f, k.color[1] / 255.0f, k.color[2] / 255.0f);
    const Yuv p = yuvOf(c[0], c[1], c[2]);
    Yuv r{};
    for (std::size_t i = 0; i < 3; ++i) {
        // The target is scaled by alpha because the texel is premultiplied. At strength 40, an
        // opaque texel's component of 0.5 moves towards a target of 1 as 0.5 + 0.5 x 0.4 = 0.7. At
        // strength 0 it stays as it was.
        r[i] = p[i] + (target[i] * c[3] - p[i]) * level[i];
    }
    const auto rgb = rgbOf(r[0], r[1], r[2]);
    return {rgb[0], rgb[1], rgb[2], c[3]};
}

TEST(MonochromeFilter, MatchesTheTintFormula)
{
    const Tint cases[] = {
        {100, {255, 255, 255}, true}, {100, {255, 255, 255}, false}, {0, {255, 0, 0}, false},
        {40, {30, 200, 90}, true},    {75.5, {30, 200, 90}, false},
    };
    const Image image = picture();
    Render::RenderVideoTargetObject context;
    for (const Tint& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.strength << ' ' << c.keep);
        auto filter = registered<Effect::MonochromeFilter>();
        filter->strength.setValueAt(c.strength, 0);
        filter->color.red = static_cast<std::uint8_t>(c.color[0]);
        filter->color.green = static_cast<std::uint8_t>(c.color[1]);
        filter->color.blue = static_cast<std::uint8_t>(c.color[2]);
        filter->keepLuminance.value = c.keep;
        const Image got = readBack(*filter->filterVideo(context, upload(image)));
        ShaderTest::expectNear(got, made(8, 4, [&](int x, int y) { return tinted(image.at(x, y), c); }), "output");
        if (c.strength == 0) {
            ShaderTest::expectNear(got, image, "strength 0 returns the picture");
        }
    }
}

// An object with "単色化" (輝度を保持する off) and behind it "拡張色設定" whose R moves 0 -> 255 over frames 0-30.
TEST(MonochromeFilter, TakesTheColourOfAnExpandedColourBehindIt)
{
    auto filter = registered<Effect::MonochromeFilter>();
    filter->keepLuminance.value = false;
    // This red must not show in the result, because the expanded colour takes the place of the
    // filter's own.
    filter->color.red = 10;
    // The red track holds a pointer to the movement inside rising, so rising has to live through
    // filterVideo. Being declared before context, it is also destroyed after it.
    RisingRed rising;
    Render::RenderVideoTargetObject context;
    rising.place(context, filter, 15);
    const Image image = picture();
    const Image got = readBack(*filter->filterVideo(context, upload(image)));
    // Frame 15 is halfway through 0-30, so red is 255 x 15 / 30 = 127.5, expected as 128. Green
    // and blue are expected at 255 though no line here sets them.
    const Tint want{100, {128, 255, 255}, false};
    ShaderTest::expectNear(got, made(8, 4, [&](int x, int y) { return tinted(image.at(x, y), want); }), "flat");
    const Pixel opaque = got.at(3, 0);
    EXPECT_NEAR(opaque[0], 128 / 255.0f, 3e-3f);
    EXPECT_NEAR(opaque[1], 1.0f, 3e-3f);
    EXPECT_NEAR(opaque[2], 1.0f, 3e-3f);
}

// Samples red, green and blue at different offsets along one direction, takes the mean of the
// three alphas, and blends the result over the unshifted picture by strength. Unless drawing to
// the frame buffer, the output grows on every side to hold the displaced channels.
Image shifted(const Image& image, double width, double angle, double strength, int kind, bool frameBuffer)
{
    const double theta = angle * std::numbers::pi / 180.0;
    const double dx = -std::sin(theta) * width;
    const double dy = std::cos(theta) * width;
    // The 0.001 stops a negligible shift from adding a whole pixel. At 90 degrees the cosine is a
    // tiny rounding remainder, which must pad by 0, while a shift of 5 still pads by 5. A width of
    // 2.5 at 30 degrees pads by 2 across and 3 down.
    const int padX = frameBuffer ? 0 : static_cast<int>(std::ceil(std::abs(dx) - 0.001));
    const int padY = frameBuffer ? 0 : static_cast<int>(std::ceil(std::abs(dy) - 0.001));
    const float d[2] = {static_cast<float>(dx) / static_cast<float>(image.width),
                        static_cast<float>(dy) / static_cast<float>(image.height)};
    // One row per kind, with the direction of R, G and B: the first row moves R forward, G
    // backward and leaves B in place. Kinds 3 to 5 use the same rows as 0 to 2 and differ only in
    // how alpha is applied.
    const float signs[3][3] = {{1, -1, 0}, {1, 0, -1}, {0, 1, -1}};
    const float* sign = signs[kind % 3];
    const float alpha = static_cast<float>(strength / 100.0);
    return made(image.width + 2 * padX, image.height + 2 * padY, [&](int x, int y) {
        const float qx = static_cast<float>(x) + 0.5f - static_cast<float>(padX);
        const float qy = static_cast<float>(y) + 0.5f - static_cast<float>(padY);
        const float u = qx / static_cast<float>(image.width);
        const float v = qy / static_cast<float>(image.height);
        const Pixel r = ShaderTest::bilinearBorder(image, u + sign[0] * d[0], v + sign[0] * d[1]);
        const Pixel g = ShaderTest::bilinearBorder(image, u + sign[1] * d[0], v + sign[1] * d[1]);
        const Pixel b = ShaderTest::bilinearBorder(image, u + sign[2] * d[0], v + sign[2] * d[1]);
        const float a = (r[3] + g[3] + b[3]) / 3.0f;
        // Kinds 0 to 2 multiply the sampled channels by the mean alpha, although they are
        // premultiplied already, so a translucent texel darkens even without a shift: 0.25 at
        // alpha 0.5 becomes 0.125. Kinds 3 to 5 keep the channels as sampled.
        const Pixel s = kind / 3 == 0 ? Pixel{r[0] * a, g[1] * a, b[2] * a, a} : Pixel{r[0], g[1], b[2], a};
        // floor is needed in the margin, where coordinates are negative: a plain cast would turn
        // -0.5 into 0 and repeat the picture's first column there.
        const Pixel o = image.at(static_cast<int>(std::floor(qx)), static_cast<int>(std::floor(qy)));
        return ShaderTest::mix(o, s, alpha);
    });
}

TEST(ColorShiftFilter, MatchesTheShiftFormula)
{
    struct Case {
        double width, angle, strength;
        int kind;
        bool frameBuffer;
    };
    const Case cases[] = {
        {5, 90, 100, 0, false},   {5, 90, 100, 1, false},  {5, 90, 100, 2, false},  {5, 90, 100, 3, false},
        {5, 90, 100, 4, false},   {5, 90, 100, 5, false},  {2.5, 30, 60, 0, false}, {3, -120, 100, 4, false},
        {3, 45, 100, 1, true},    {0, 90, 100, 0, false},  {0, 90, 100, 3, false},  {0.0005, 90, 100, 3, false},
    };
    const Image image = ShaderTest::fixture(2, 12, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " at " << c.angle << " kind " << c.kind << " strength "
                                          << c.strength << (c.frameBuffer ? " frame buffer" : ""));
        auto filter = registered<Effect::ColorShiftFilter>();
        filter->shift.setValueAt(c.width, 0);
        filter->angle.setValueAt(c.angle, 0);
        filter->strength.setValueAt(c.strength, 0);
        filter->shiftKind.value = c.kind;
        Render::RenderVideoTargetObject context;
        context.frameBuffer = c.frameBuffer;
        const Image got = readBack(*filter->filterVideo(context, upload(image)));
        ShaderTest::expectNear(got, shifted(image, c.width, c.angle, c.strength, c.kind, c.frameBuffer), "output",
                               3e-3f);
        // Only kinds 3 to 5 are held to this, since the others multiply by alpha once more and
        // change translucent texels.
        if (c.width == 0 && c.kind >= 3) {
            ShaderTest::expectNear(got, image, "a B kind without a shift returns the picture");
        }
    }
}

TEST(ColorShiftFilter, MarginsAndKindsOutsideTheList)
{
    Render::RenderVideoTargetObject context;
    auto filter = registered<Effect::ColorShiftFilter>();
    filter->shift.setValueAt(10, 0);
    const Image image = ShaderTest::fixture(1, 100, 50);
    // The angle is left at its default, for which the shift is purely horizontal: 100 + 2 x 10 =
    // 120 wide, with the height still 50.
    auto out = filter->filterVideo(context, upload(image));
    EXPECT_EQ(out->width, 120u);
    EXPECT_EQ(out->height, 50u);
    filter->shift.setValueAt(0.0005, 0);
    out = filter->filterVideo(context, upload(image));
    EXPECT_EQ(out->width, 100u);
    filter->shift.setValueAt(10, 0);
    context.frameBuffer = true;
    out = filter->filterVideo(context, upload(image));
    EXPECT_EQ(out->width, 100u);
    EXPECT_EQ(out->height, 50u);
    // The kinds run from 0 to 5. For 6 the filter must hand back the very buffer it was given, not
    // a copy, so the raw pointer is noted before the move and compared by address.
    filter->shiftKind.value = 6;
    auto input = upload(image);
    Media::ResourceBuffer* given = input.get();
    EXPECT_EQ(filter->filterVideo(context, std::move(input)).get(), given);
}

}  // namespace
