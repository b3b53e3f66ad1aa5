/*
 * Compares the gradation filter's output with a reference built from two parts: the script draws
 * the bare gradient, and `expected` composes it over the picture on the CPU. Both sides take their
 * settings from one Gradient value, which `filtered` writes into a filter and `expected` turns
 * into script arguments. Further tests pin results that need no script: settings that leave the
 * picture alone, and the colours of a tall image at the default settings.
 */
#include "effect/filter/GradationFilter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/effect/filter/ColorReference.h"
#include "tests/effect/filter/FilterReference.h"
#include "tests/media/ObjectShaderSupport.h"

namespace gradation_filter_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// `filtered` writes all of these into the filter, so a test runs on the defaults given here and
// not on the filter's own.
struct Gradient {
    double strength = 100, cx = 0, cy = 0, angle = 0, width = 100;
    std::int32_t mode = 0, shape = 0;
    // Red, green, blue 0..255; negative: not set.
    int start[3] = {255, 255, 255};
    int end[3] = {-1, 0, 0};
};

// Only the first component tells set from unset, so {-1, 0, 0} is enough; when unset, the item's
// stored bytes are left as they were.
void setColour(Effect::EffectItemColor& item, const int (&rgb)[3])
{
    item.unset = rgb[0] < 0;
    if (!item.unset) {
        item.red = static_cast<std::uint8_t>(rgb[0]);
        item.green = static_cast<std::uint8_t>(rgb[1]);
        item.blue = static_cast<std::uint8_t>(rgb[2]);
    }
}

Image filtered(const Image& picture, const Gradient& g)
{
    auto filter = ColorReference::registered<Effect::GradationFilter>();
    filter->strength.setValueAt(g.strength, 0);
    filter->centerX.setValueAt(g.cx, 0);
    filter->centerY.setValueAt(g.cy, 0);
    filter->angle.setValueAt(g.angle, 0);
    filter->width.setValueAt(g.width, 0);
    filter->blendMode.value = g.mode;
    filter->shape.value = g.shape;
    setColour(filter->startColor, g.start);
    setColour(filter->endColor, g.end);
    Render::RenderVideoTargetObject context;
    return ShaderTest::readBack(*filter->filterVideo(context, ShaderTest::upload(picture)));
}

// The gradient composed atop the picture: mode 0 the gradient times the strength, other modes
// the blend formula over the picture's copy; the picture's alpha stays.
Image expected(const Image& picture, const Gradient& g)
{
    std::ostringstream arguments;
    // The linear shape is sent one pixel wider than its setting, so width 100 gives a band of 101
    // pixels and width 0 still one pixel; the other shapes send the width as it is.
    arguments << g.shape << ' ' << g.width + (g.shape == 0 ? 1 : 0) << ' ' << g.angle << ' ' << g.cx << ' ' << g.cy;
    for (const int* rgb : {g.start, g.end}) {
        for (int c = 0; c < 3; ++c) {
            // A colour becomes four arguments, its components in 0..1 and a set flag: 255 64 0 is
            // sent as 1 0.25098 0 1, an unset colour as 0 0 0 0.
            arguments << ' ' << (rgb[0] < 0 ? 0.0 : rgb[c] / 255.0);
        }
        arguments << ' ' << (rgb[0] < 0 ? 0 : 1);
    }
    const Image gradient = FilterReference::image(
        picture.width, picture.height,
        FilterReference::run(picture.width, picture.height, 4, "gradient", arguments.str()));
    const float s = static_cast<float>(g.strength / 100.0);
    return ShaderTest::made(picture.width, picture.height, [&](int x, int y) {
        const Pixel d = picture.at(x, y);
        Pixel src = ShaderTest::scale(gradient.at(x, y), s);
        if (g.mode != 0) {
            bool discarded = false;
            // The blend may report that a texel is to be dropped, and the picture's own texel is
            // then returned without any composition.
            src = ObjectTest::blendReference(gradient.at(x, y), d, g.mode, s, discarded);
            if (discarded) {
                return d;
            }
        }
        Pixel out{};
        for (int c = 0; c < 3; ++c) {
            // Both colours are premultiplied. A source of 0.5 at alpha 0.5 over 0.4 at alpha 0.8
            // gives 0.5 * 0.8 + 0.4 * 0.5 = 0.6, and an all-zero texel stays zero.
            out[c] = src[c] * d[3] + d[c] * (1.0f - src[3]);
        }
        out[3] = d[3];
        return out;
    });
}

// 16 x 16 of varied premultiplied colours with a transparent corner.
Image picture()
{
    Image image = ShaderTest::fixture(9, 16, 16);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            image(x, y) = {0, 0, 0, 0};
        }
    }
    return image;
}

TEST(GradationFilter, MatchesTheGradientFormula)
{
    struct Case {
        const char* name;
        Gradient g;
    };
    // Starts from the default Gradient, so a case states just what differs; setting end[0] to 0 or
    // more also turns the end colour on.
    const auto with = [](auto change) {
        Gradient g;
        change(g);
        return g;
    };
    const Case cases[] = {
        {"defaults on 16", with([](Gradient& g) { g.width = 6; })},
        {"linear turned, moved, both colours",
         with([](Gradient& g) {
             g.angle = 30;
             g.cx = 2.5;
             g.cy = -3;
             g.width = 9;
             g.end[0] = 0;
             g.end[1] = 64;
             g.end[2] = 255;
         })},
        {"circle", with([](Gradient& g) { g.shape = 1, g.width = 7, g.cx = 1; })},
        {"diamond", with([](Gradient& g) { g.shape = 2, g.width = 10, g.angle = 20; })},
        {"band", with([](Gradient& g) { g.shape = 3, g.width = 4, g.angle = -60, g.strength = 60; })},
        {"unlisted shape", with([](Gradient& g) { g.shape = 7; })},
        {"linear, width 0", with([](Gradient& g) { g.width = 0; })},
        {"circle, width 0, centre on a pixel", with([](Gradient& g) { g.shape = 1, g.width = 0, g.cx = 0.5, g.cy = 0.5; })},
        {"diamond, width 0", with([](Gradient& g) { g.shape = 2, g.width = 0; })},
        {"band, width 0", with([](Gradient& g) { g.shape = 3, g.width = 0; })},
        {"start unset", with([](Gradient& g) { g.start[0] = -1, g.end[0] = 255, g.width = 5; })},
        {"multiply through a copy",
         with([](Gradient& g) { g.mode = 3, g.width = 8, g.end[0] = 20, g.end[1] = 200, g.end[2] = 90; })},
        {"difference at 70 %", with([](Gradient& g) { g.mode = 12, g.width = 8, g.strength = 70, g.shape = 1; })},
        {"screen, diamond", with([](Gradient& g) { g.mode = 4, g.width = 12, g.shape = 2; })},
    };
    const Image image = picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image got = filtered(image, c.g);
        ShaderTest::expectNear(got, expected(image, c.g), c.name, 3e-3f);
        // The gradient never adds alpha.
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(got.at(x, y), (Pixel{0, 0, 0, 0}));
            }
        }
    }
}

TEST(GradationFilter, LeavesThePictureWithoutColoursOrStrength)
{
    const Image image = picture();
    Gradient unset;
    // The end colour is unset by default, so this leaves neither set.
    unset.start[0] = -1;
    ShaderTest::expectNear(filtered(image, unset), image, "both colours unset");
    for (std::int32_t mode : {0, 3, 12}) {
        SCOPED_TRACE(mode);
        Gradient g;
        g.strength = 0;
        g.mode = mode;
        // Sets the end colour too, so that strength 0 alone has to keep the picture unchanged.
        g.end[0] = 10;
        ShaderTest::expectNear(filtered(image, g), image, "strength 0");
    }
}

TEST(GradationFilter, TheDefaultsTurnTheTopHalfWhite)
{
    // 8 x 300 opaque: the band of 101 pixels is centred on row 150.
    const Image image = ShaderTest::blank(8, 300, {0.2f, 0.3f, 0.4f, 1.0f});
    const Image got = filtered(image, Gradient{});
    for (int y : {0, 50, 99}) {
        EXPECT_NEAR(got.at(3, y)[0], 1.0f, 1e-3f) << y;
    }
    // The end colour is unset, so the gradient has faded out here and the picture's 0.2 shows.
    for (int y : {201, 250, 299}) {
        EXPECT_NEAR(got.at(3, y)[0], 0.2f, 1e-3f) << y;
    }
    // Halfway, white has alpha one half over the picture: 0.5 * 1 + 0.5 * 0.2 = 0.6.
    EXPECT_NEAR(got.at(3, 150)[0], 0.6f, 0.01f);
    // Smooth: each row of the band a little darker than the one above.
    for (int y = 100; y < 201; ++y) {
        EXPECT_LE(got.at(3, y + 1)[0], got.at(3, y)[0] + 1e-3f) << y;
        EXPECT_EQ(got.at(3, y)[3], 1.0f);
    }
}

}  // namespace

}  // namespace gradation_filter_test
