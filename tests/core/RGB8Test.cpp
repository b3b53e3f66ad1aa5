/*
 * Checks the conversion between a colour and its six hexadecimal digits in both directions.
 * Reading goes through the narrow and the wide overload with the same text, so the two must agree.
 * A text of the wrong length and a text with wrong digits raise different exceptions.
 */
#include "core/RGB8.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(RGB8Test, ReadsSixDigitsBetweenSpaces)
{
    struct Case {
        std::string text;
        std::uint8_t r, g, b;
    };
    // The digits are taken in pairs: FF8000 gives FF = 255, 80 = 128 and 00 = 0.
    const Case cases[] = {
        {"FF8000", 255, 128, 0},
        {"  ff8000  ", 255, 128, 0},
        {"ff 000", 255, 0, 0},   // the middle pair " 0" reads as 0
        {"0a0B0c", 10, 11, 12},
        {"-1ff00", 255, 255, 0},  // a sign is read, the low 8 bits kept
    };
    for (const auto& c : cases) {
        Media::RGB8 color;
        color.fromString(c.text);
        EXPECT_EQ(color.r, c.r) << c.text;
        EXPECT_EQ(color.g, c.g) << c.text;
        EXPECT_EQ(color.b, c.b) << c.text;
        Media::RGB8 wide;
        // Widening character by character is enough because the texts are plain ASCII.
        wide.fromString(std::wstring(c.text.begin(), c.text.end()));
        EXPECT_EQ(wide.r, c.r) << c.text;
        EXPECT_EQ(wide.g, c.g) << c.text;
        EXPECT_EQ(wide.b, c.b) << c.text;
    }
}

TEST(RGB8Test, RejectsOtherLengthsAndKeepsTheColour)
{
    // Only spaces are stripped: the tab stays and makes seven characters, so "\tff8000" is refused
    // for its length.
    for (const std::string text : {"fff", "", "   ", "FF800080", "\tff8000"}) {
        Media::RGB8 color{1, 2, 3};
        try {
            color.fromString(text);
            // Without this line a text that is wrongly accepted would pass unnoticed.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "RGB argument is invalid.");
        }
        EXPECT_THROW(color.fromString(std::wstring(text.begin(), text.end())), std::runtime_error);
        EXPECT_EQ(color.r, 1);
        EXPECT_EQ(color.g, 2);
        EXPECT_EQ(color.b, 3);
    }
    Media::RGB8 color;
    // Six characters pass the length check, so the failure comes from the digits and has another
    // type.
    EXPECT_THROW(color.fromString("zz0000"), std::invalid_argument);
}

TEST(RGB8Test, WritesSixLowerCaseDigits)
{
    const Media::RGB8 color{255, 128, 0};
    EXPECT_EQ(color.toString(), "ff8000");
    EXPECT_EQ(color.toWideString(), L"ff8000");
    // Components below 16 need a leading zero: 10 becomes 0a, while 171 is ab.
    EXPECT_EQ((Media::RGB8{0, 10, 171}).toString(), "000aab");
    Media::RGB8 back;
    back.fromString(color.toString());
    EXPECT_EQ(back.toString(), "ff8000");
}

}  // namespace
