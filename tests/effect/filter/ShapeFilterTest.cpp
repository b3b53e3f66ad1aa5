/*
 * Checks the sharpening filter against a reference script, for its neutral settings, and for the
 * error raised when the blur it depends on is not registered. The fixture starts the registry
 * before each of its tests, and a helper then runs one filter on an uploaded picture and reads the
 * result back. The last test stays outside the fixture on purpose, because it needs the registry
 * without that blur.
 */
#include "effect/filter/ShapeFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "effect/RegistryFixture.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/effect/filter/ColorReference.h"
#include "tests/effect/filter/BlurReference.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// The registered "ぼかし" whose blur the filter borrows.
class ShapeFilterTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and start() last, once the shared shader resources exist.
        RegistryFixture::SetUp();
        ShaderTest::shared();
        start();
    }

    Image sharpened(const Image& image, double range, double strength)
    {
        auto filter = ColorReference::registered<Effect::ShapeFilter>();
        filter->range.setValueAt(range, 0);
        filter->strength.setValueAt(strength, 0);
        Render::RenderVideoTargetObject context;
        auto out = filter->filterVideo(context, ShaderTest::upload(image));
        return ShaderTest::readBack(*out);
    }
};

// Varied translucent texels with an opaque white and a transparent block, so that the clamps show.
Image sharpenPicture(int width, int height)
{
    // The opaque block covers columns 3 to 6 and rows 2 to 5, the transparent one columns 9 to 12
    // and rows 6 to 9, so the picture must be at least 13 x 10.
    Image image = ShaderTest::fixture(4, width, height);
    for (int y = 2; y < 6; ++y) {
        for (int x = 3; x < 7; ++x) {
            image(x, y) = {1, 1, 1, 1};
            image(x + 6, y + 4) = {0, 0, 0, 0};
        }
    }
    return image;
}

TEST_F(ShapeFilterTest, MatchesTheUnsharpMaskAgainstTheEdgeRepeatingBlur)
{
    struct Case {
        int width, height;
        double range, strength;
        int radius;  // 範囲 rounded
    };
    // A range of 2.5 has to round up to 3. The script receives the rounded radius, so it does not
    // repeat the filter's rounding.
    const Case cases[] = {
        {16, 12, 5, 50, 5}, {16, 12, 1, 800, 1}, {16, 12, 3, 100, 3}, {16, 12, 2.5, 12.5, 3}, {100, 100, 5, 50, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " 範囲 " << c.range << " 強さ "
                                          << c.strength);
        const Image image = sharpenPicture(c.width, c.height);
        const Image got = sharpened(image, c.range, c.strength);
        const Image want = TestSupport::imageReference(
            "filter_reference.py", image, "sharpen " + std::to_string(c.radius) + ' ' + std::to_string(c.strength));
        ASSERT_EQ(got.width, c.width) << "the size is kept";
        ASSERT_EQ(got.height, c.height);
        // The half-float blur's rounding grows with the strength.
        ShaderTest::expectNear(got, want, "sharpened", 2e-3f * static_cast<float>(1.0 + c.strength / 100.0));
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const Pixel p = got.at(x, y);
                // Alpha must match exactly, while colours get a tolerance. As colour is
                // premultiplied, the two bounds below force it to 0 throughout the transparent
                // block.
                ASSERT_EQ(p[3], image.at(x, y)[3]) << "alpha kept at " << x << ',' << y;
                for (int ch = 0; ch < 3; ++ch) {
                    ASSERT_GE(p[ch], 0.0f) << x << ',' << y;
                    ASSERT_LE(p[ch], p[3]) << "clamped to alpha at " << x << ',' << y;
                }
            }
        }
    }
}

TEST_F(ShapeFilterTest, LeavesThePictureWithoutRangeOrStrengthOrDifferences)
{
    const Image image = sharpenPicture(16, 12);
    // The bound is far tighter than the one for real sharpening, since a neutral setting should
    // leave no blur rounding behind.
    ShaderTest::expectNear(sharpened(image, 0, 400), image, "範囲 0", 1e-6f);
    ShaderTest::expectNear(sharpened(image, 5, 0), image, "強さ 0", 1e-6f);
    // A plain opaque picture: the repeated edge gives no halo at the border.
    const Image plain = ShaderTest::blank(16, 12, {0.25f, 0.5f, 0.125f, 1.0f});
    ShaderTest::expectNear(sharpened(plain, 5, 800), plain, "no border halo", 1e-3f);
}

// TEST with a suite name of its own: googletest does not let TEST and TEST_F share one, and the
// fixture would register the blur.
TEST(ShapeFilter, WithoutTheRegisteredBlurRaises)
{
    auto filter = ColorReference::registered<Effect::ShapeFilter>();
    Render::RenderVideoTargetObject context;
    try {
        filter->filterVideo(context, ShaderTest::upload(sharpenPicture(16, 12)));
        // Reached only if nothing was thrown; without it a filter that quietly succeeds would
        // pass.
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "default effect not found\n\n[Note]\nEffect::BokashiFilter\n\n[Place]\n"
                                         "Effect::EffectService::getDefaultEffect()");
    }
}

}  // namespace
