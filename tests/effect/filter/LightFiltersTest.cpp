// Glow, bloom, light, flash and diffused light against light_reference.py.
#include "effect/filter/BloomFilter.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/DiffusionFilter.h"
#include "effect/filter/FlashFilter.h"
#include "effect/filter/GlowFilter.h"
#include "effect/filter/LightFilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "effect/RegistryFixture.h"
#include "effect/filter/FilterPass.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/effect/filter/BlurReference.h"
#include "tests/effect/filter/ColorReference.h"

namespace light_filters_test {

namespace {

using ColorReference::registered;
using ShaderTest::Image;
using ShaderTest::Pixel;
using ShaderTest::readBack;
using ShaderTest::upload;
using Buffer = std::unique_ptr<Media::ResourceBuffer>;

// 24 x 16, translucent below the threshold, a transparent band on the right and a white 2 x 2 dot.
Image picture(float dot = 1.0f)
{
    // Two edits follow on the fixture: the last five columns become fully transparent, and a 2 x 2
    // block at (7, 5) becomes opaque. They do not overlap, so their order does not matter. The
    // block takes the value of dot, which may exceed 1 to give pixels brighter than white.
    Image image = ShaderTest::fixture(3, 24, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 19; x < 24; ++x) {
            image(x, y) = {0, 0, 0, 0};
        }
    }
    for (int y = 5; y < 7; ++y) {
        for (int x = 7; x < 9; ++x) {
            image(x, y) = {dot, dot, dot, 1.0f};
        }
    }
    return image;
}

// Runs the Python reference on the same input. The command is the kind followed by the arguments
// in the order given, separated by spaces, so the order at each call must agree with the script.
// The stream keeps its default precision of six significant digits: 128 / 255 is sent as 0.501961.
// A caller that also needs the numbers the script prints passes printed.
Image reference(const Image& image, const std::string& kind, const std::vector<double>& arguments,
                std::vector<double>* printed = nullptr)
{
    std::ostringstream text;
    text << kind;
    for (double a : arguments) {
        text << ' ' << a;
    }
    return TestSupport::imageReference("light_reference.py", image, text.str(), printed);
}

// image placed at (x, y) of a transparent width x height picture.
Image placed(const Image& image, int width, int height, int x, int y)
{
    // Pixels left of or above the image ask for negative coordinates, and those beyond it for
    // coordinates past its size, so this relies on at() answering with a transparent pixel outside
    // the image.
    return ShaderTest::made(width, height, [&](int px, int py) { return image.at(px - x, py - y); });
}

// The registered "ぼかし" and "放射ブラー" the filters borrow.
class LightFiltersTest : public RegistryFixture {
protected:
    // The base fixture is set up before start() is called. Tests that let a filter borrow a blur
    // must derive from this fixture; the plain TEST at the end of the file relies on those blurs
    // being absent.
    void SetUp() override
    {
        RegistryFixture::SetUp();
        ShaderTest::shared();
        start();
    }

    // One context serves all the cases of a test, so whatever a case writes into it, such as
    // frameBuffer or the view centre, is still there for the next. Each loop that depends on such
    // a value sets it again. Googletest builds a new fixture object per test, so nothing carries
    // over between tests.
    Render::RenderVideoTargetObject context;
};

// A negative r means that no colour is set, which is what {} gives in the case tables. The same
// -1, 0, 0 goes to the reference, which thus sees the unset colour in the same form.
struct Tint {
    double r = -1, g = 0, b = 0;
};

// The colour item set to tint, and the colour it gives (channels of 255 steps).
Tint setTint(Effect::EffectItemColor& item, const Tint& tint)
{
    // Only the sign of r decides; g and b are not looked at. When the colour is unset, the item's
    // channels keep their earlier values and the tint is handed back unchanged.
    item.unset = tint.r < 0;
    if (item.unset) {
        return tint;
    }
    const auto channel = [](double value, std::uint8_t& stored) {
        // Rounds to the nearest of the 256 stored levels. A tint of 0.5 becomes 127.5 + 0.5 = 128
        // and comes back as 128 / 255, about 0.50196. Callers must pass this returned value to the
        // reference, or the rounding would use up part of the allowed difference.
        stored = static_cast<std::uint8_t>(value * 255.0 + 0.5);
        return stored / 255.0;
    };
    Tint given;
    given.r = channel(tint.r, item.red);
    given.g = channel(tint.g, item.green);
    given.b = channel(tint.b, item.blue);
    return given;
}

TEST_F(LightFiltersTest, GlowMatchesTheReferenceForEveryShape)
{
    // The last two numbers are the expected output size for the 24 x 16 picture. It grows on each
    // side by spread plus soften: 5 and 1 give 24 + 12 = 36 by 16 + 12 = 28. With fixed or
    // frameBuffer set, it stays 24 x 16.
    struct Case {
        const char* name;
        double strength, spread, angle, threshold, ratio, soften;
        int shape;
        Tint tint;
        bool lightOnly, fixed, frameBuffer;
        int width, height;
    };
    const Case cases[] = {
        {"クロス(4本) at the defaults, 拡散 5", 40, 5, 25, 80, 100, 1, 1, {}, false, false, false, 36, 28},
        {"比率 0: クロス(4本) draws one streak", 40, 6, 0, 80, 0, 0, 1, {}, true, false, false, 36, 28},
        {"比率 0: クロス(6本) reads the pixel backward", 40, 6, 10, 30, 0, 0, 2, {}, true, false, false, 36, 28},
        {"クロス(8本), 比率 50", 5, 7, 33, 30, 50, 0, 3, {}, false, false, false, 38, 30},
        {"クロス(10本), 比率 50", 5, 7, -12, 30, 50, 0, 4, {}, false, false, false, 38, 30},
        {"クロス(12本), 比率 50", 5, 7, 45, 30, 50, 2, 5, {}, false, false, false, 42, 34},
        {"ライン at 角度 + 90", 40, 8, 25, 30, 75, 0, 6, {}, true, false, false, 40, 32},
        {"a long streak takes the diagonal's samples", 10, 40, 25, 80, 100, 0, 6, {}, true, false, false, 104, 96},
        {"通常: four times the gain, two layers", 10, 7, 0, 50, 100, 1, 0, {}, false, false, false, 40, 32},
        {"通常 光成分のみ", 10, 6, 0, 50, 100, 0, 0, {}, true, false, false, 36, 28},
        {"光色 tints the light", 40, 5, 25, 50, 100, 1, 1, {1, 0.4, 0}, false, false, false, 36, 28},
        {"光成分のみ", 40, 5, 25, 80, 100, 1, 1, {}, true, false, false, 36, 28},
        {"サイズ固定 softens in mode 1", 40, 5, 25, 80, 100, 2, 1, {}, false, true, false, 24, 16},
        {"サイズ固定 with ぼかし 1", 40, 5, 25, 80, 100, 1, 1, {}, false, true, false, 24, 16},
        {"the frame-buffer flag, ぼかし 1, 光成分のみ", 40, 6, 10, 30, 100, 1, 2, {}, true, false, true, 24, 16},
        {"the frame-buffer flag keeps the size", 10, 6, 0, 50, 100, 2, 0, {}, false, false, true, 24, 16},
    };
    const Image image = picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, so a setting from one row cannot leak into the next.
        auto glow = registered<Effect::GlowFilter>();
        glow->strength.setValueAt(c.strength, 0);
        glow->spread.setValueAt(c.spread, 0);
        glow->angle.setValueAt(c.angle, 0);
        glow->threshold.setValueAt(c.threshold, 0);
        glow->ratio.setValueAt(c.ratio, 0);
        glow->blur.setValueAt(c.soften, 0);
        glow->shape.value = c.shape;
        // Keeps the colour after rounding to stored levels, because that is the one the filter
        // will draw with.
        const Tint tint = setTint(glow->lightColor, c.tint);
        glow->lightOnly.value = c.lightOnly;
        glow->fixedSize.value = c.fixed;
        // Written for every case, including the false ones, since the context still holds the flag
        // of the previous row.
        context.frameBuffer = c.frameBuffer;
        Buffer out = glow->filterVideo(context, upload(image));
        // The size is asserted before the pixels are compared, so a wrong size stops the test here
        // with a clear message.
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.width));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.height));
        // The reference takes a single flag for keeping the size, so the fixed size option and the
        // frame-buffer flag are joined here. This also states that both must lead to the same
        // picture.
        const Image want = reference(image, "glow",
                                     {c.strength, c.spread, c.angle, c.threshold, c.ratio, c.soften,
                                      static_cast<double>(c.shape), tint.r, tint.g, tint.b,
                                      c.lightOnly ? 1.0 : 0.0, c.fixed || c.frameBuffer ? 1.0 : 0.0});
        // The tolerance of 4e-3 is about one step of 255, which leaves room for differences in
        // float rounding between the shader and the script.
        ShaderTest::expectNear(readBack(*out), want, c.name, 4e-3f);
    }
}

TEST_F(LightFiltersTest, GlowStreaksTableAndSamples)
{
    // The expected streaks are compared index by index, so their order is part of what is checked,
    // as is the exact form of an angle: -100 would not match 260.
    struct Shape {
        int shape;
        std::vector<Effect::GlowFilter::Ray> rays;
    };
    // K 10, M 0.5, a 20.
    const Shape shapes[] = {
        {0, {}},
        {1, {{10, 1, 20}, {5, 1, 110}}},
        {2, {{10, 0.5f, 20}, {10, 0.5f, 140}, {10, 0.5f, -100}}},
        {3, {{10, 1, 20}, {5, 1, 65}, {10, 1, 110}, {5, 1, -25}}},
        {4, {{10, 0.5f, 20}, {10, 0.5f, 92}, {10, 0.5f, 164}, {10, 0.5f, 236}, {10, 0.5f, 308}}},
        {5, {{10, 1, 20}, {5, 1, 50}, {10, 1, 80}, {5, 1, 110}, {10, 1, 140}, {5, 1, 170}}},
        {6, {{5, 1, 110}}},
        {7, {}},
    };
    // The fraction 0.5 enters in two ways. In shapes 1, 3 and 5 it shortens every second streak,
    // 10 x 0.5 = 5, and in shape 6 the only one. In shapes 2 and 4 all lengths stay 10 and it
    // becomes the ratio of each streak. Shapes 0 and 7 give no streaks at all.
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.shape);
        const auto rays = Effect::GlowFilter::raysOf(s.shape, 10.0f, 0.5f, 20.0f);
        // Must be an assertion and not an expectation: the loop below indexes both lists with the
        // same counter.
        ASSERT_EQ(rays.size(), s.rays.size());
        for (std::size_t i = 0; i < rays.size(); ++i) {
            EXPECT_FLOAT_EQ(rays[i].length, s.rays[i].length) << i;
            EXPECT_FLOAT_EQ(rays[i].ratio, s.rays[i].ratio) << i;
            EXPECT_FLOAT_EQ(rays[i].angle, s.rays[i].angle) << i;
        }
    }
    // S = ceil(min(length, diagonal)), at least 5; nothing drawn for a length of 0.
    auto glow = registered<Effect::GlowFilter>();
    Buffer light = upload(picture());
    Media::ResourceBuffer target(24, 16);
    const float transparent[4] = {0, 0, 0, 0};
    target.clear(transparent);
    struct Samples {
        float length;
        int samples;
    };
    // The three lengths hit the lower bound, the rounding up and the upper bound. A length of 2 is
    // raised to 5 and 12.3 becomes 13. A length of 100 is cut to the diagonal of the 24 x 16
    // light, the root of 832 or about 28.84, and becomes 29.
    for (const Samples& s : {Samples{2.0f, 5}, Samples{12.3f, 13}, Samples{100.0f, 29}}) {
        glow->drawRay(target, *light, s.length, 1.0f, 30.0f);
        // The sample count is read from the constants that the draw leaves behind in the filter's
        // resource, so it must be checked before the next draw overwrites it.
        EXPECT_EQ(glow->resource()->constantData.sampleNum, s.samples) << s.length;
    }
    Media::ResourceBuffer untouched(24, 16);
    untouched.clear(transparent);
    // A drawn streak leaves a count of at least 5, so -1 can only survive if drawRay returns
    // before it fills in the constants. The buffer check below shows separately that no pixel was
    // touched.
    glow->resource()->constantData.sampleNum = -1;
    glow->drawRay(untouched, *light, 0.0f, 1.0f, 30.0f);
    EXPECT_EQ(glow->resource()->constantData.sampleNum, -1);
    ShaderTest::expectNear(readBack(untouched), ShaderTest::blank(24, 16), "length 0", 0.0f);
}

// Light in one corner of a picture larger than a tile: the streaks skip the tiles no light
// reaches, and every pixel, across tile borders and where only backward taps reach, matches.
TEST_F(LightFiltersTest, GlowStreaksFromACornerMatchTheReference)
{
    // dotX and dotY are the top left of the 2 x 2 dot. With the 70 x 48 picture, (68, 46) puts it
    // in the last two columns and rows. The output grows by the spread alone, as the softening is
    // 0: 70 + 2 x 20 = 110 by 48 + 40 = 88.
    struct Case {
        const char* name;
        int dotX, dotY;
        double spread, angle, ratio;
        int shape;
        bool lightOnly, fixed;
        int width, height;
    };
    const Case cases[] = {
        {"bottom right, クロス(4本)", 68, 46, 20, 25, 100, 1, true, false, 110, 88},
        {"top left, クロス(6本) 比率 30", 0, 0, 20, 10, 30, 2, false, false, 110, 88},
        {"top right, ライン 比率 60, サイズ固定", 68, 0, 40, 70, 60, 6, true, true, 70, 48},
        {"bottom left, クロス(8本), 拡散 3", 0, 46, 3, -40, 100, 3, true, false, 76, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dark but for a white 2 x 2 dot.
        const Image image = ShaderTest::made(70, 48, [&](int x, int y) -> Pixel {
            if (x >= c.dotX && x < c.dotX + 2 && y >= c.dotY && y < c.dotY + 2) {
                return {1.0f, 1.0f, 1.0f, 1.0f};
            }
            // The background has a faint pattern instead of black, so a misplaced picture shows
            // up. Its channels reach at most 0.1 x 4 = 0.4, well below the threshold of 80
            // percent, so the dot remains the only source of light.
            const float v = 0.1f * static_cast<float>((x + 2 * y) % 5);
            return {v, v * 0.5f, v, 1.0f};
        });
        // Strength, threshold and colour are left at the filter's defaults. The reference call
        // below spells them out as 40, 80 and -1, 0, 0, so a change of a default needs a change
        // there too.
        auto glow = registered<Effect::GlowFilter>();
        glow->spread.setValueAt(c.spread, 0);
        glow->angle.setValueAt(c.angle, 0);
        glow->ratio.setValueAt(c.ratio, 0);
        // With softening off, the streaks are compared as drawn, without a blur that could smooth
        // over a seam between tiles.
        glow->blur.setValueAt(0, 0);
        glow->shape.value = c.shape;
        glow->lightOnly.value = c.lightOnly;
        glow->fixedSize.value = c.fixed;
        context.frameBuffer = false;
        Buffer out = glow->filterVideo(context, upload(image));
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.width));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.height));
        const Image want = reference(image, "glow",
                                     {40, c.spread, c.angle, 80, c.ratio, 0, static_cast<double>(c.shape), -1, 0, 0,
                                      c.lightOnly ? 1.0 : 0.0, c.fixed ? 1.0 : 0.0});
        ShaderTest::expectNear(readBack(*out), want, c.name, 4e-3f);
    }
}

TEST_F(LightFiltersTest, GlowGoldenSizesAndThreshold)
{
    // 強さ 0 on 100 x 100: the picture alone in the glow buffer, 2 x 拡散 larger; ぼかし grows it further.
    const Image big = ShaderTest::fixture(5, 100, 100);
    // side is the expected width and height, at the offset of the picture in both directions. The
    // spread is left at its default of 50, so 100 + 2 x 50 = 200 with the picture at 50, and a
    // softening of 1 adds one pixel on each side: 202 and 51.
    struct Size {
        double soften;
        int side, at;
    };
    for (const Size& s : {Size{0, 200, 50}, Size{1, 202, 51}}) {
        auto glow = registered<Effect::GlowFilter>();
        glow->strength.setValueAt(0, 0);
        glow->blur.setValueAt(s.soften, 0);
        Buffer out = glow->filterVideo(context, upload(big));
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(s.side));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(s.side));
        ShaderTest::expectNear(readBack(*out), placed(big, s.side, s.side, s.at, s.at), "強さ 0", 1e-6f);
    }
    // しきい値 200 extracts nothing from pixels of luminance up to 2, however strong.
    auto glow = registered<Effect::GlowFilter>();
    // The dot of 2 sits exactly at the threshold of 200 percent, so this also fixes that a pixel
    // equal to the threshold gives no light. As only the light is output, the result must be fully
    // transparent. Its size comes from the default spread 50 and softening 1: 24 + 2 x 51 = 126 by
    // 16 + 102 = 118.
    glow->strength.setValueAt(500, 0);
    glow->threshold.setValueAt(200, 0);
    glow->lightOnly.value = true;
    glow->shape.value = 0;
    Buffer out = glow->filterVideo(context, upload(picture(2.0f)));
    ShaderTest::expectNear(readBack(*out), ShaderTest::blank(126, 118), "しきい値 200", 0.0f);
}

TEST_F(LightFiltersTest, BloomMatchesTheReference)
{
    // sizes holds the blur sizes of the four layers. The output grows on each side by the first of
    // them only, even when later ones are larger: 10, 11, 12, 13 still gives 24 + 20 = 44.
    struct Case {
        const char* name;
        double strength, spread, threshold, speed;
        Tint tint;
        bool fixed, frameBuffer;
        int width, height;
        std::vector<double> sizes;
    };
    // Each size is the previous one times 0.5 + speed / 100, cut to a whole number at every step.
    // Speed 20 gives 0.7: 12, 8.4 to 8, 5.6 to 5, 3.5 to 3. Cutting only at the end would give 4
    // for the last, since 12 x 0.343 is about 4.1.
    const Case cases[] = {
        {"拡散速度 0 halves the sizes", 100, 10, 50, 0, {}, false, false, 44, 36, {10, 5, 2, 1}},
        {"拡散速度 60: larger layers centred and cropped", 100, 10, 50, 60, {}, false, false, 44, 36, {10, 11, 12, 13}},
        {"強さ 200", 200, 12, 50, 20, {}, false, false, 48, 40, {12, 8, 5, 3}},
        {"強さ 0 adds nothing", 0, 10, 50, 0, {}, false, false, 44, 36, {10, 5, 2, 1}},
        {"光色 tints through blend 15", 150, 10, 30, 0, {0.2, 0.6, 1}, false, false, 44, 36, {10, 5, 2, 1}},
        {"サイズ固定 cuts the halo at the border", 100, 10, 50, 0, {}, true, false, 24, 16, {10, 5, 2, 1}},
        {"the frame-buffer flag", 100, 10, 50, 60, {}, false, true, 24, 16, {10, 11, 12, 13}},
    };
    const Image image = picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bloom = registered<Effect::BloomFilter>();
        bloom->strength.setValueAt(c.strength, 0);
        bloom->spread.setValueAt(c.spread, 0);
        bloom->threshold.setValueAt(c.threshold, 0);
        bloom->spreadSpeed.setValueAt(c.speed, 0);
        const Tint tint = setTint(bloom->lightColor, c.tint);
        bloom->fixedSize.value = c.fixed;
        context.frameBuffer = c.frameBuffer;
        Buffer out = bloom->filterVideo(context, upload(image));
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.width));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.height));
        std::vector<double> printed;
        const Image want = reference(image, "bloom",
                                     {c.strength, c.spread, c.threshold, c.speed, tint.r, tint.g, tint.b,
                                      c.fixed || c.frameBuffer ? 1.0 : 0.0},
                                     &printed);
        // This checks the sizes the script worked out, not those of the filter. It makes sure the
        // picture used for comparison was built from the layers the row describes; the filter's
        // own sizes are covered by the SizesAndGains test.
        EXPECT_EQ(printed, c.sizes);
        ShaderTest::expectNear(readBack(*out), want, c.name, 4e-3f);
        // Without strength the picture must come through bit for bit, hence the tolerance of 0. It
        // sits at (10, 10) because the row with strength 0 has a spread of 10.
        if (c.strength == 0) {
            ShaderTest::expectNear(readBack(*out), placed(image, c.width, c.height, 10, 10), "nothing added", 0.0f);
        }
    }
}

TEST_F(LightFiltersTest, BloomLargeHalosWorkedOnCellsKeepThePicture)
{
    // Blurs of 30 pixels and more run on the light reduced to cells: the picture stays within
    // 40 dB and 8 of 255 of the blurs of the pixels.
    struct Case {
        // No row keeps the size, so width and height follow from the spread: 72 + 2 x 120 = 312 by
        // 56 + 240 = 296.
        const char* name;
        double strength, spread, threshold, speed;
        Tint tint;
        int width, height;
    };
    // The first row has the sizes 120, 60, 30 and 15, which are reduced by 8, 4, 2 and 1, so
    // several cell sizes and a blur on full pixels meet in one picture. In the second row all four
    // sizes lie between 30 and 59, which means cells of 2 throughout.
    const Case cases[] = {
        {"拡散 120: cells of 8, 4 and 2, the last blur on pixels", 100, 120, 50, 0, {}, 312, 296},
        {"拡散速度 60 and 光色: every blur on cells of 2", 150, 40, 30, 60, {1, 0.5, 0.2}, 152, 136},
        {"強さ 300", 300, 64, 50, 0, {}, 200, 184},
    };
    const Image image = ShaderTest::photograph(5, 72, 56);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bloom = registered<Effect::BloomFilter>();
        bloom->strength.setValueAt(c.strength, 0);
        bloom->spread.setValueAt(c.spread, 0);
        bloom->threshold.setValueAt(c.threshold, 0);
        bloom->spreadSpeed.setValueAt(c.speed, 0);
        const Tint tint = setTint(bloom->lightColor, c.tint);
        Buffer out = bloom->filterVideo(context, upload(image));
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.width));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.height));
        const Image want = reference(image, "bloom",
                                     {c.strength, c.spread, c.threshold, c.speed, tint.r, tint.g, tint.b, 0.0});
        // A per-pixel limit of 4e-3 would be too strict here, as blurring cells only approximates
        // blurring pixels. The looser picture comparison is used instead.
        ShaderTest::expectSamePicture(readBack(*out), want, c.name);
    }
}

TEST(BloomFilter, SizesAndGains)
{
    using Sizes = std::array<std::int32_t, 4>;
    // These are static functions, so no registry or fixture is needed. The odd halves are cut and
    // not rounded: 125 / 2 gives 62, and 275 x 1.1 = 302.5 gives 302.
    EXPECT_EQ(Effect::BloomFilter::sizesOf(250, 0), (Sizes{250, 125, 62, 31}));
    EXPECT_EQ(Effect::BloomFilter::sizesOf(250, 60), (Sizes{250, 275, 302, 332}));
    EXPECT_EQ(Effect::BloomFilter::sizesOf(1000, 60), (Sizes{1000, 1100, 1210, 1331}));
    // The gain is not one straight line. From 50 to 100 it doubles, 0.625 to 1.25, but from 100 to
    // 200 it grows fourfold, to 5.
    EXPECT_FLOAT_EQ(Effect::BloomFilter::gainOf(100), 1.25f);
    EXPECT_FLOAT_EQ(Effect::BloomFilter::gainOf(200), 5.0f);
    EXPECT_FLOAT_EQ(Effect::BloomFilter::gainOf(50), 0.625f);
    EXPECT_FLOAT_EQ(Effect::BloomFilter::gainOf(0), 0.0f);
    // The side of the cells the blurs are worked on: at least 15 of them across the size.
    const std::pair<std::int32_t, std::int32_t> reductions[] = {{0, 1},  {29, 1},  {30, 2},  {59, 2},
                                                                 {60, 4}, {250, 16}, {959, 32}, {1000000, 64}};
    // The pairs sit on both sides of the steps. The reduction is the largest power of two that
    // leaves at least 15 cells: 29 / 2 is too few and stays at 1, 30 / 2 is exactly 15, and 959 /
    // 64 is just under 15 and stays at 32. A size of 1000000 shows the upper limit of 64.
    for (const auto& [size, reduction] : reductions) {
        EXPECT_EQ(Effect::BokashiFilter::reductionFor(size), reduction) << size;
    }
}

TEST_F(LightFiltersTest, LightMatchesTheReference)
{
    struct Case {
        const char* name;
        double strength, spread, ratio;
        bool backlight;
        Tint colour;
        int width, height;
    };
    // The output grows by the full spread on each side as soon as there is a halo, whatever its
    // share: ratio -50 and ratio 50 with spread 3 both give 30 x 22. At ratio -100, spread 0 or
    // strength 0 the size stays 24 x 16.
    const Case cases[] = {
        {"比率 -100: inner only, size kept", 100, 3, -100, false, {1, 1, 1}, 24, 16},
        {"比率 -50", 100, 3, -50, false, {1, 0.5, 0.2}, 30, 22},
        {"比率 0", 150, 2, 0, false, {1, 1, 1}, 28, 20},
        {"比率 50", 100, 3, 50, false, {0.2, 1, 0.6}, 30, 22},
        {"比率 100: the halo alone, 2 x 拡散 larger", 100, 4, 100, false, {1, 1, 1}, 32, 24},
        {"逆光 with the full inner strength", 100, 3, -100, true, {1, 0.8, 0.4}, 24, 16},
        {"逆光 and the halo", 80, 2, 0, true, {1, 1, 1}, 28, 20},
        {"拡散 0 adds c x colour x alpha behind", 100, 0, 0, false, {0.6, 0.4, 1}, 24, 16},
        {"強さ 0 leaves the input", 0, 3, 0, false, {1, 1, 1}, 24, 16},
    };
    const Image image = picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto light = registered<Effect::LightFilter>();
        light->strength.setValueAt(c.strength, 0);
        light->spread.setValueAt(c.spread, 0);
        light->ratio.setValueAt(c.ratio, 0);
        light->backlight.value = c.backlight;
        const Tint colour = setTint(light->color, c.colour);
        Buffer out = light->filterVideo(context, upload(image));
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.width));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.height));
        const Image got = readBack(*out);
        const Image want = reference(image, "light",
                                     {c.strength, c.spread, c.ratio, c.backlight ? 1.0 : 0.0, colour.r, colour.g, colour.b});
        ShaderTest::expectNear(got, want, c.name, 4e-3f);
        // At ratio -100 the output has the size of the input, so the same (x, y) addresses the
        // same pixel in both pictures.
        if (c.ratio == -100) {
            // The inner light keeps alpha, and transparent pixels stay transparent.
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const Pixel p = got.at(x, y);
                    // Compared exactly, since alpha is to be carried over and not computed again.
                    // The band from column 19 on supplies the transparent pixels for the check
                    // below, which also rules out colour left behind under an alpha of 0.
                    ASSERT_EQ(p[3], image.at(x, y)[3]) << x << ',' << y;
                    if (image.at(x, y)[3] == 0.0f) {
                        ASSERT_EQ(p, (Pixel{0, 0, 0, 0})) << x << ',' << y;
                    }
                }
            }
        }
    }
}

TEST_F(LightFiltersTest, LightOnLinesLongerThanOneRunningSum)
{
    // Lines of several segments of 4 x 拡散 texels each, a transparent band across them.
    Image image = ShaderTest::fixture(5, 150, 96);
    // The band is 15 columns wide, less than the spread of 9 on both sides together, so light from
    // its two edges meets inside it.
    for (int y = 0; y < 96; ++y) {
        for (int x = 60; x < 75; ++x) {
            image(x, y) = {0, 0, 0, 0};
        }
    }
    struct Case {
        const char* name;
        double ratio;
        bool backlight;
    };
    const Case cases[] = {{"inner and halo", 0, false}, {"逆光 and halo", 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto light = registered<Effect::LightFilter>();
        // With spread 9 a segment is 36 texels, so an output row of 150 + 18 = 168 needs more than
        // four of them. The strength stays at its default, which the reference call gives as 100.
        light->spread.setValueAt(9, 0);
        light->ratio.setValueAt(c.ratio, 0);
        light->backlight.value = c.backlight;
        const Tint colour = setTint(light->color, {1, 0.7, 0.3});
        Buffer out = light->filterVideo(context, upload(image));
        ASSERT_EQ(out->width, 168u);
        ASSERT_EQ(out->height, 114u);
        const Image want =
            reference(image, "light", {100, 9, c.ratio, c.backlight ? 1.0 : 0.0, colour.r, colour.g, colour.b});
        ShaderTest::expectNear(readBack(*out), want, c.name, 4e-3f);
    }
}

TEST_F(LightFiltersTest, FlashMatchesTheReference)
{
    // There is no expected size here: the extent of the burst depends on the centre, so it is
    // taken from the reference picture.
    struct Case {
        const char* name;
        double strength, x, y;
        int mode;
        Tint tint;
        bool fixed, frameBuffer;
    };
    const Case cases[] = {
        {"前方に合成 at the defaults", 100, 0, 0, 0, {}, false, false},
        {"後方に合成", 100, 0, 0, 1, {}, false, false},
        {"光成分のみ", 100, 0, 0, 2, {}, false, false},
        {"an unlisted mode leaves the light alone", 100, 0, 0, 7, {}, false, false},
        {"強さ 40 dims the light", 40, 0, 0, 0, {}, false, false},
        {"強さ 0 leaves the image", 0, 0, 0, 1, {}, false, false},
        {"強さ 0 光成分のみ leaves nothing", 0, 0, 0, 2, {}, false, false},
        {"光色 and a moved centre", 70, 5.5, -3.2, 0, {1, 0.6, 0.2}, false, false},
        {"X 7: the picture keeps its place in the burst", 100, 7, 0, 1, {}, false, false},
        {"サイズ固定", 100, 5, 2, 0, {}, true, false},
        {"the frame-buffer flag", 100, 5, 2, 1, {}, false, true},
    };
    const Image image = picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto flash = registered<Effect::FlashFilter>();
        flash->strength.setValueAt(c.strength, 0);
        flash->x.setValueAt(c.x, 0);
        flash->y.setValueAt(c.y, 0);
        flash->compositeMode.value = c.mode;
        const Tint tint = setTint(flash->lightColor, c.tint);
        flash->fixedSize.value = c.fixed;
        context.frameBuffer = c.frameBuffer;
        // filterVideo moves the view centre, so it is set again for each case. Starting from
        // values other than 0 shows that the shift is added to the centre and does not replace it.
        context.view.centre[0] = 3.0f;
        context.view.centre[1] = -2.0f;
        Buffer out = flash->filterVideo(context, upload(image));
        std::vector<double> printed;
        const Image want = reference(image, "flash",
                                     {c.strength, c.x, c.y, static_cast<double>(c.mode), tint.r, tint.g, tint.b,
                                      c.fixed || c.frameBuffer ? 1.0 : 0.0},
                                     &printed);
        // The script prints the shift of the view centre, horizontal then vertical. Both are
        // indexed below, so the count is asserted first.
        ASSERT_EQ(printed.size(), 2u);
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(want.width));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(want.height));
        EXPECT_FLOAT_EQ(context.view.centre[0], 3.0f + static_cast<float>(printed[0]));
        EXPECT_FLOAT_EQ(context.view.centre[1], -2.0f + static_cast<float>(printed[1]));
        ShaderTest::expectNear(readBack(*out), want, c.name, 4e-3f);
        // The comparison above only shows that filter and reference agree; this pins the kept size
        // to the input's own 24 x 16.
        if (c.fixed || c.frameBuffer) {
            EXPECT_EQ(out->width, 24u);
            EXPECT_EQ(out->height, 16u);
        }
    }
}

TEST_F(LightFiltersTest, FlashGoldenPlaces)
{
    // 強さ 0 後方に合成 shows where the picture sits in the burst.
    const Image big = ShaderTest::fixture(6, 100, 100);
    struct Place {
        double x;
        int width, left;
        float shift;
    };
    // Range 75 makes k 4: an extent of -150 .. 250 about the centre; X 50 moves the left edge to -300.
    for (const Place& p : {Place{0, 400, 150, 0.0f}, Place{50, 400, 300, 150.0f}}) {
        SCOPED_TRACE(p.x);
        auto flash = registered<Effect::FlashFilter>();
        flash->strength.setValueAt(0, 0);
        flash->x.setValueAt(p.x, 0);
        flash->compositeMode.value = 1;
        // Cleared for each place, because the previous run has already moved it.
        context.view.centre[0] = 0.0f;
        context.view.centre[1] = 0.0f;
        Buffer out = flash->filterVideo(context, upload(big));
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(p.width));
        ASSERT_EQ(out->height, 400u);
        EXPECT_FLOAT_EQ(context.view.centre[0], p.shift);
        EXPECT_FLOAT_EQ(context.view.centre[1], 0.0f);
        ShaderTest::expectNear(readBack(*out), placed(big, p.width, 400, p.left, 150), "the picture", 0.0f);
    }
}

TEST_F(LightFiltersTest, DiffusionMatchesTheReference)
{
    struct Case {
        const char* name;
        double strength, spread;
        bool fixed, frameBuffer;
        int width, height;
    };
    const Case cases[] = {
        {"the defaults grow by 2 x 拡散", 50, 12, false, false, 48, 40},
        {"強さ 100, 拡散 3", 100, 3, false, false, 30, 22},
        {"拡散 0 lays the image over itself", 60, 0, false, false, 24, 16},
        {"強さ 0 leaves the content", 0, 4, false, false, 32, 24},
        {"サイズ固定: transparent outside", 80, 4, true, false, 24, 16},
        {"the frame-buffer flag", 80, 4, false, true, 24, 16},
    };
    const Image image = picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto diffusion = registered<Effect::DiffusionFilter>();
        diffusion->strength.setValueAt(c.strength, 0);
        diffusion->spread.setValueAt(c.spread, 0);
        diffusion->fixedSize.value = c.fixed;
        context.frameBuffer = c.frameBuffer;
        Buffer out = diffusion->filterVideo(context, upload(image));
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.width));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.height));
        const Image want =
            reference(image, "diffusion", {c.strength, c.spread, c.fixed || c.frameBuffer ? 1.0 : 0.0});
        ShaderTest::expectNear(readBack(*out), want, c.name, 4e-3f);
        if (c.strength == 0) {
            // Half of the growth, which equals the spread: (32 - 24) / 2 = 4. It shows that the
            // border is added even when there is no light to fill it.
            const int at = (c.width - 24) / 2;
            ShaderTest::expectNear(readBack(*out), placed(image, c.width, c.height, at, at), "content", 0.0f);
        }
    }
    // 100 x 100 with 拡散 12: 124 x 124, the picture at (12, 12).
    auto diffusion = registered<Effect::DiffusionFilter>();
    diffusion->strength.setValueAt(0, 0);
    // The last row of the loop above leaves the flag set. Without this line the output would keep
    // its 100 x 100 size and the check for 124 would fail.
    context.frameBuffer = false;
    const Image big = ShaderTest::fixture(2, 100, 100);
    Buffer out = diffusion->filterVideo(context, upload(big));
    ASSERT_EQ(out->width, 124u);
    ShaderTest::expectNear(readBack(*out), placed(big, 124, 124, 12, 12), "the picture at (12, 12)", 0.0f);
}

TEST_F(LightFiltersTest, InstancesShareTheirClassesShaders)
{
    auto glow = registered<Effect::GlowFilter>();
    auto light = registered<Effect::LightFilter>();
    auto diffusion = registered<Effect::DiffusionFilter>();
    // The baseline is taken after the three filters exist and before any of them runs, so shaders
    // loaded by creating a filter or by running one both show up below as a difference.
    const std::uint64_t loaded = Effect::filterShadersLoaded();
    for (const std::shared_ptr<Effect::EffectBase>& filter : {std::shared_ptr<Effect::EffectBase>(glow),
                                                              std::shared_ptr<Effect::EffectBase>(light),
                                                              std::shared_ptr<Effect::EffectBase>(diffusion)}) {
        EXPECT_TRUE(filter->filterVideo(context, upload(picture())));
    }
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded);
    // A class's own resource loads its streak, two tile-mask and last-pass, five box or combining shaders.
    Effect::GlowFilter anotherGlow;
    // Built directly and given a resource of its own, this object does not share the one of the
    // registered class, so its shaders are loaded again. The expected totals add up from the
    // baseline: 4, then 4 + 5 = 9, then 9 + 1 = 10, so the order of the three blocks matters.
    anotherGlow.createResource();
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded + 4);
    Effect::LightFilter anotherLight;
    anotherLight.createResource();
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded + 9);
    Effect::DiffusionFilter anotherDiffusion;
    anotherDiffusion.createResource();
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded + 10);
}

// Without the registered blurs the filters raise; the light needs none.
TEST(LightFilters, WithoutTheRegisteredBlursRaise)
{
    // run creates its filter inside the call, so an error raised at any point from creation to
    // drawing falls within the try block below. className is the blur that the error message must
    // name.
    struct Row {
        const char* name;
        std::function<Buffer(Render::RenderVideoTargetObject&, Buffer&&)> run;
        const char* className;
    };
    const Row rows[] = {
        {"グロー 通常",
         [](auto& context, Buffer&& image) {
             auto glow = registered<Effect::GlowFilter>();
             glow->shape.value = 0;
             return glow->filterVideo(context, std::move(image));
         },
         "Effect::BokashiFilter"},
        {"グロー ぼかし 1",
         [](auto& context, Buffer&& image) {
             // The shape is left at its default here. The default softening of 1 is what asks for
             // the blur, whereas the row above needs it for shape 0.
             return registered<Effect::GlowFilter>()->filterVideo(context, std::move(image));
         },
         "Effect::BokashiFilter"},
        {"発光",
         [](auto& context, Buffer&& image) {
             return registered<Effect::BloomFilter>()->filterVideo(context, std::move(image));
         },
         "Effect::BokashiFilter"},
        {"閃光",
         [](auto& context, Buffer&& image) {
             return registered<Effect::FlashFilter>()->filterVideo(context, std::move(image));
         },
         "Effect::BlurFilter"},
        {"拡散光",
         [](auto& context, Buffer&& image) {
             return registered<Effect::DiffusionFilter>()->filterVideo(context, std::move(image));
         },
         "Effect::BokashiFilter"},
    };
    // A plain TEST has no fixture and thus no context member, so it brings its own.
    Render::RenderVideoTargetObject context;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.run(context, upload(picture()));
            // Reached only when the filter returned normally, which would mean that it found a
            // blur or did without one.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            // The whole message is compared, including its line breaks, so a change of wording in
            // the service must be repeated here.
            EXPECT_EQ(std::string(e.what()), std::string("default effect not found\n\n[Note]\n") + row.className
                                                 + "\n\n[Place]\nEffect::EffectService::getDefaultEffect()");
        }
    }
    auto light = registered<Effect::LightFilter>();
    Buffer out = light->filterVideo(context, upload(picture()));
    // The default spread of 25 gives 24 + 2 x 25 = 74, which shows that the halo was really drawn
    // and the input not just handed back.
    EXPECT_EQ(out->width, 74u);
}

}  // namespace

}  // namespace light_filters_test
