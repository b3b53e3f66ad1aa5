/*
 * Checks colour parsing and the conversions between RGB, HSV and 8-bit RGB, mostly with tables of
 * inputs and expected results. Parsing is run on narrow and wide text alike. The HSV conversions
 * are checked against known colours first and then against each other in both directions, so an
 * error shared by the pair would still show in the tables. Channels and hue are fractions, with a
 * hue of 1 being a whole turn.
 */
#include "core/ColorF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

TEST(ColorFTest, ParsesSixAndEightDigits)
{
    struct Case {
        std::string text;
        float r, g, b, a;
    };
    // Hex 80 is 128, hence 128 / 255. Outer blanks do not count towards the length, but an inner
    // one does: "ff 000" has six characters and splits into "ff", " 0" and "00", so green is 0.
    // Six digits give an alpha of 1.
    const Case cases[] = {
        {"  ff8000  ", 1.0f, 128 / 255.0f, 0.0f, 1.0f},
        {"FF800080", 1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f},
        {"ff 000", 1.0f, 0.0f, 0.0f, 1.0f},
        {"00000000", 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Copying char by char into a wstring is enough here because the texts are plain ASCII.
        for (const auto& color : {Media::parseColor(c.text), Media::parseColor(std::wstring(c.text.begin(), c.text.end()))}) {
            EXPECT_FLOAT_EQ(color.r, c.r) << c.text;
            EXPECT_FLOAT_EQ(color.g, c.g) << c.text;
            EXPECT_FLOAT_EQ(color.b, c.b) << c.text;
            EXPECT_FLOAT_EQ(color.a, c.a) << c.text;
        }
    }
}

TEST(ColorFTest, RejectsMalformedText)
{
    // After trimming, these have 3, 0, 0, 7 and 10 characters, so none has the 6 or 8 that are
    // accepted.
    for (const std::string text : {"fff", "", "   ", "ff80001", "ff8000ff00"}) {
        try {
            Media::parseColor(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "RGB argument is invalid.");
        }
        EXPECT_THROW(Media::parseColor(std::wstring(text.begin(), text.end())), std::runtime_error);
    }
    // The length is right but the digits are not hex, which gives another type. invalid_argument
    // does not derive from runtime_error, so a caller that catches only the latter misses it.
    EXPECT_THROW(Media::parseColor("gg0000"), std::invalid_argument);
    EXPECT_THROW(Media::parseColor(L"00gg00"), std::invalid_argument);
}

TEST(ColorFTest, RgbToHsv)
{
    struct Case {
        Media::RGBF rgb;
        Media::HSVF hsv;
    };
    // For {0.2, 0.4, 0.4} the maximum is 0.4 and the spread 0.2, so saturation is 0.2 / 0.4 = 0.5,
    // and cyan lies half a turn round. Greys have no hue or saturation and report 0 for both,
    // black included, where the division would be by zero.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.5f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 1.0f}},
        {{0.0f, 1.0f, 0.0f}, {1 / 3.0f, 1.0f, 1.0f}},
        {{0.0f, 0.0f, 1.0f}, {2 / 3.0f, 1.0f, 1.0f}},
        {{1.0f, 0.0f, 1.0f}, {5 / 6.0f, 1.0f, 1.0f}},  // negative hue raised by a turn
        {{1.0f, 0.5f, 0.0f}, {1 / 12.0f, 1.0f, 1.0f}},
        {{0.2f, 0.4f, 0.4f}, {0.5f, 0.5f, 0.4f}},
    };
    for (const auto& c : cases) {
        const auto hsv = Media::convertRgbToHsv(c.rgb);
        EXPECT_NEAR(hsv.h, c.hsv.h, 1e-6) << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b;
        EXPECT_NEAR(hsv.s, c.hsv.s, 1e-6);
        EXPECT_NEAR(hsv.v, c.hsv.v, 1e-6);
    }
}

TEST(ColorFTest, HsvToRgbWrapsTheHue)
{
    struct Case {
        Media::HSVF hsv;
        Media::HSVF sameAs;
    };
    // Only the fraction of the hue counts, also below zero: -0.25 is the same as 0.75, and 2.5 the
    // same as 0.5.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}},
        {{-0.25f, 0.7f, 0.9f}, {0.75f, 0.7f, 0.9f}},
        {{2.5f, 0.3f, 0.6f}, {0.5f, 0.3f, 0.6f}},
    };
    for (const auto& c : cases) {
        const auto a = Media::convertHsvToRgb(c.hsv);
        const auto b = Media::convertHsvToRgb(c.sameAs);
        EXPECT_NEAR(a.r, b.r, 1e-6);
        EXPECT_NEAR(a.g, b.g, 1e-6);
        EXPECT_NEAR(a.b, b.b, 1e-6);
        EXPECT_EQ(a.a, 1.0f);
    }
    // A twelfth of a turn is halfway from red to yellow, so green stands at half.
    const auto orange = Media::convertHsvToRgb({1 / 12.0f, 1.0f, 1.0f});
    EXPECT_NEAR(orange.r, 1.0f, 1e-6);
    EXPECT_NEAR(orange.g, 0.5f, 1e-6);
    EXPECT_NEAR(orange.b, 0.0f, 1e-6);
    // Without saturation the hue has no effect and each channel equals the value.
    const auto grey = Media::convertHsvToRgb({0.3f, 0.0f, 0.25f});
    EXPECT_FLOAT_EQ(grey.r, 0.25f);
    EXPECT_FLOAT_EQ(grey.g, 0.25f);
    EXPECT_FLOAT_EQ(grey.b, 0.25f);
}

TEST(ColorFTest, HsvRoundTripsOverManyHues)
{
    for (int i = 0; i < 360; ++i) {
        // Zero saturation and zero value are left out because the hue cannot be recovered from a
        // grey.
        for (const float s : {0.25f, 0.6f, 1.0f}) {
            for (const float v : {0.3f, 1.0f}) {
                const Media::HSVF hsv{i / 360.0f, s, v};
                const auto rgb = Media::convertHsvToRgb(hsv);
                const auto back = Media::convertRgbToHsv({rgb.r, rgb.g, rgb.b});
                const float hueError = std::fabs(back.h - hsv.h);
                // Hue is circular, so the shorter way round counts: 0.999999 against 0 is an error
                // of 0.000001, not of almost a whole turn.
                EXPECT_LT(std::fmin(hueError, 1.0f - hueError), 1e-5f) << i << " " << s << " " << v;
                EXPECT_NEAR(back.s, s, 1e-5) << i;
                EXPECT_NEAR(back.v, v, 1e-6) << i;
            }
        }
    }
    // The other way: every 8-bit colour on a coarse grid comes back to its bytes.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                // 255 is 17 times 15, so each channel takes 18 values including both ends, 5832
                // colours in all.
                const Media::RGBF rgb{r / 255.0f, g / 255.0f, b / 255.0f};
                const auto back = Media::convertColorToRGB8(Media::convertHsvToRgb(Media::convertRgbToHsv(rgb)));
                EXPECT_EQ(back.r, r);
                EXPECT_EQ(back.g, g);
                EXPECT_EQ(back.b, b);
            }
        }
    }
}

TEST(ColorFTest, ConvertToRGB8RoundsHalfAwayAndClamps)
{
    struct Case {
        float value;
        int expected;
    };
    // 0.5 gives 127.5 and rounds up to 128; 0.25 gives 63.75 and so 64. NaN needs a defined result
    // of its own, as converting it to an integer is undefined in C++.
    const Case cases[] = {{0.5f, 128}, {1.2f, 255}, {-0.1f, 0}, {0.0f, 0}, {1.0f, 255}, {0.25f, 64}, {NAN, 0}};
    for (const auto& c : cases) {
        const auto color = Media::convertColorToRGB8(Media::ColorF{c.value, c.value, c.value, 0.3f});
        EXPECT_EQ(color.r, c.expected) << c.value;
        EXPECT_EQ(color.g, c.expected) << c.value;
        EXPECT_EQ(color.b, c.expected) << c.value;
        EXPECT_EQ(Media::convertColorToRGB8(Media::RGBF{c.value, 0.0f, 1.0f}).r, c.expected) << c.value;
    }
}

}  // namespace
