/*
 * Checks the conversions between a colour and its texts, and the grey chosen for the swatch
 * outline, without building any row. Typed text meets two filters: the field pattern checks length
 * and character class, then the parse insists on hexadecimal digits. In the other direction an
 * unspecified colour gives empty texts.
 */
#include "panel/property/EffectItemColorValue.h"

#include "effect/item/EffectItemColor.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace {

struct HexCase {
    const wchar_t* text;
    bool parsed;
    int red, green, blue;
};

TEST(EffectItemColorValueTest, HexTextsParseOnlyAsSixHexadecimalDigits)
{
    const HexCase cases[] = {
        {L"FF8000", true, 255, 128, 0},
        {L"ff8000", true, 255, 128, 0},
        {L" 0a0B0c ", true, 10, 11, 12},
        {L"zzzzzz", false, 0, 0, 0},
        // The file reader would take "1g" as 1; a typed colour must be hexadecimal throughout.
        {L"1g2h3i", false, 0, 0, 0},
        {L"", false, 0, 0, 0},
        {L"FF800", false, 0, 0, 0},
        {L"FF80001", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << std::string(c.text, c.text + std::wcslen(c.text)));
        const auto color = Component::parseHexColor(c.text);
        // A failed ASSERT leaves the test, so the channels below are never read from an empty
        // result.
        ASSERT_EQ(color.has_value(), c.parsed);
        if (c.parsed) {
            EXPECT_EQ(color->r, c.red);
            EXPECT_EQ(color->g, c.green);
            EXPECT_EQ(color->b, c.blue);
        }
    }
}

TEST(EffectItemColorValueTest, TheFieldPatternTakesSixLettersOrDigitsOrNothing)
{
    // regex_match has to cover the whole text, so a seventh character fails even though the first
    // six would match.
    const std::wregex whole(Component::kHexColorPattern);
    const std::wregex character(Component::kHexColorCharPattern);
    EXPECT_TRUE(std::regex_match(L"ff8000", whole));
    EXPECT_TRUE(std::regex_match(L"", whole));
    // Six letters pass the field; the parse then refuses them.
    EXPECT_TRUE(std::regex_match(L"zzzzzz", whole));
    EXPECT_FALSE(std::regex_match(L"ff800", whole));
    EXPECT_FALSE(std::regex_match(L"ff80000", whole));
    EXPECT_FALSE(std::regex_match(L"ff 800", whole));
    EXPECT_TRUE(std::regex_match(L"a", character));
    EXPECT_FALSE(std::regex_match(L"#", character));
}

TEST(EffectItemColorValueTest, TextsShowLowerCaseHexAndDecimalsOrNothingWhenUnspecified)
{
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemColor color{items, L"色", 255, 128, 0, false, Effect::EffectItemType::ColorOptional};
    EXPECT_EQ(Component::hexColorText(color), L"ff8000");
    EXPECT_EQ(Component::colorValuesText(color), L"255,128,0");
    color.unset = true;
    EXPECT_EQ(Component::hexColorText(color), L"");
    EXPECT_EQ(Component::colorValuesText(color), L"");
}

// Dark colours get a lighter outline and bright ones a darker one, 0.66 away from their brightness
// and held between 0.2 and 0.8. Black gives 0 + 0.66 = 0.66, white 1 - 0.66 = 0.34, and pure red
// 0.299 + 0.66 = 0.959 is cut to 0.8.
TEST(EffectItemColorValueTest, SwatchOutlineStaysAwayFromTheColour)
{
    const struct {
        int red, green, blue;
        float grey;
    } cases[] = {
        {255, 255, 255, 0.34f},
        {0, 0, 0, 0.66f},
        // 0.5 - 0.66 is below the lower limit.
        {128, 128, 128, 0.2f},
        // Pure green 0.587 - 0.66 likewise; pure blue 0.114 + 0.66 is above the upper limit.
        {0, 255, 0, 0.2f},
        {0, 0, 255, 0.774f},
        {255, 0, 0, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.red << "," << c.green << "," << c.blue);
        // The tolerance absorbs float rounding yet still separates 0.774 from the limit 0.8.
        EXPECT_NEAR(Component::swatchOutlineGrey(c.red, c.green, c.blue), c.grey, 0.002f);
    }
}

}  // namespace
