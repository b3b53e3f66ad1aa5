/*
 * Tests the text-to-number functions stoi, stod and stof, both for the values they read and for
 * the exact type and text of the errors they raise. Tables of inputs cover leading spaces, signs,
 * trailing text and the edges of each range. The floating-point tests also switch the process to a
 * German locale, whose decimal sign is a comma, to show that a point is still read as one. Those
 * tests save the numeric locale and put it back, because it is shared by the whole process.
 */
#include "core/StandardConversion.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>
#include <stdexcept>
#include <string>

namespace {

// Returns the message when call throws Error, and "no error" when it returns normally. An
// exception of another type passes through and fails the test, so callers check type and text
// together.
template <class Error, class Call>
std::string errorOf(Call call)
{
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

TEST(StandardConversionTest, ReadsIntegersAsTheStandardConversionDoes)
{
    // Reading skips leading white space and stops at the first character that cannot continue the
    // number, so "1.9" gives 1. The lowest value is written as -2147483647 - 1 because 2147483648
    // does not fit in an int literal.
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {{"12", 12},     {" 12abc", 12}, {"+7", 7},      {"-3", -3},   {"\t\n 42", 42},
                 {"2147483647", 2147483647},      {"-2147483648", -2147483647 - 1}, {"1.9", 1}, {"007", 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(System::stoi(c.text), c.value) << c.text;
    }
}

TEST(StandardConversionTest, IntegerErrorsCarryTheirTexts)
{
    // A sign has to be followed directly by a digit, so "+ 1" is refused.
    for (const char* text : {"", "abc", " ", "-", "+ 1", ".5"}) {
        EXPECT_EQ(errorOf<std::invalid_argument>([&] { System::stoi(text); }), "invalid stoi argument") << text;
    }
    // One past each end of the 32-bit range, then a number too big even for 64 bits.
    for (const char* text : {"2147483648", "-2147483649", "99999999999999999999"}) {
        EXPECT_EQ(errorOf<std::out_of_range>([&] { System::stoi(text); }), "stoi argument out of range") << text;
    }
}

TEST(StandardConversionTest, ReadsDoublesAsTheStandardConversionDoes)
{
    // A comma ends the number, so "3,5" reads as 3, while an exponent is taken in before the tail:
    // "2e3x" is 2000.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"1.5", 1.5}, {" 1.5", 1.5}, {"+1.5", 1.5}, {"-0.05", -0.05}, {"3,5", 3.0}, {"2e3x", 2000.0},
                 {".25", 0.25}};
    for (const auto& c : cases) {
        EXPECT_EQ(System::stod(c.text), c.value) << c.text;
    }
    EXPECT_EQ(errorOf<std::invalid_argument>([] { System::stod("x1"); }), "invalid stod argument");
    EXPECT_EQ(errorOf<std::invalid_argument>([] { System::stod(""); }), "invalid stod argument");
    EXPECT_EQ(errorOf<std::out_of_range>([] { System::stod("1e400"); }), "stod argument out of range");
}

TEST(StandardConversionTest, ReadsAPointUnderACommaLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Under this locale the C library's strtod would stop at the point and read "1.5" as 1.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "locales-all is needed";
    EXPECT_EQ(System::stod("1.5"), 1.5);
    EXPECT_EQ(System::stod("-12.25"), -12.25);
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace

namespace {

// The float reader against the C library's strtof in the C locale, over the
// texts where its fast path and strtof could part: signs, spaces, hexadecimal,
// exponents, tails, and values at the edges of the float range.
TEST(StandardConversionTest, FloatsReadAsStrtofInTheCLocale)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "locales-all is needed";
    const char* const texts[] = {"1.5",   "-0.05", ".25",  "5.",       "+1.5",  " 1.5",  "\t-2e3x", "0x1p3",
                                 "-0X10", "inf",   "-nan", "0.1",      "1.2e-38", "3.4e38", "1,5",     "7 8",
                                 "0",     "-0",    "1e",   "16777217", "2.5e-1junk"};
    // The expected values are taken under the C locale, and the German one is set again before
    // stof runs.
    std::setlocale(LC_NUMERIC, "C");
    struct Expected {
        float value;
        bool refused;
    };
    std::vector<Expected> expected;
    for (const char* text : texts) {
        char* end = nullptr;
        // strtof sets errno on a range error but does not clear it on success, so an old value
        // would look like a refusal.
        errno = 0;
        const float value = std::strtof(text, &end);
        expected.push_back({value, end == text || errno == ERANGE});
    }
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(texts[i]);
        // The table is meant for accepted texts; refused ones belong to the next test.
        ASSERT_FALSE(expected[i].refused);
        const float value = System::stof(texts[i]);
        // NaN is unequal even to itself and has many bit patterns, so it is tested by kind.
        if (std::isnan(expected[i].value)) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            // Comparing bytes tells -0 from 0, which == would treat as equal.
            EXPECT_EQ(std::memcmp(&value, &expected[i].value, sizeof value), 0) << value;
        }
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(StandardConversionTest, FloatErrorsCarryTheirTexts)
{
    for (const char* text : {"", "x1", "-", ".", " ", "+-1"}) {
        EXPECT_EQ(errorOf<std::invalid_argument>([&] { System::stof(text); }), "invalid stof argument") << text;
    }
    // Beyond the range, and below the smallest normal float.
    for (const char* text : {"1e60", "-1e39", "1e-38", "1e-40", "1e-60"}) {
        EXPECT_EQ(errorOf<std::out_of_range>([&] { System::stof(text); }), "stof argument out of range") << text;
    }
    // The text need not end with a zero: the view ends the number.
    const std::string text = "12.5678";
    // The view covers just "12.5"; reading on past its end would give 12.5678.
    EXPECT_EQ(System::stof(std::string_view(text).substr(0, 4)), 12.5f);
}

}  // namespace
