/*
 * Pins the text System::formatDouble gives for a double in three ways: against a table of
 * literals, against printf's own rounding, and against the same table while a comma locale is
 * active.
 */
#include "core/FormatDouble.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

// The sixth decimal is rounded, so 0.0000006 gives 0.000001 while 0.0000004 gives 0, and a
// negative value that rounds to zero keeps its sign as "-0".
const struct {
    double value;
    const wchar_t* text;
} cases[] = {
    {1.5, L"1.5"},       {2.0, L"2"},          {0.125, L"0.125"},         {-0.0000001, L"-0"},
    {3.0, L"3"},         {0.1, L"0.1"},        {1234.5678, L"1234.5678"}, {0.0000004, L"0"},
    {-2.50, L"-2.5"},    {15.0, L"15"},        {100.0, L"100"},           {-1e6, L"-1000000"},
    {0.0000006, L"0.000001"}, {1e20, L"100000000000000000000"},
};

TEST(FormatDoubleTest, PrintsSixDecimalsWithoutTrailingZeros)
{
    for (const auto& c : cases) {
        EXPECT_EQ(System::formatDouble(c.value), c.text) << c.value;
    }
}

TEST(FormatDoubleTest, AgreesWithPrintfUnderTheCLocale)
{
    // printf's "%f" with the zeros trimmed by hand is the reference.
    const double values[] = {0.5, 2.675, 1e-7, -1e-7, 123456.7890125, 0.1 + 0.2, 1.0 / 3.0, -9.9999996, 5e15 + 0.5};
    for (const double value : values) {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "%f", value);
        std::string text = buffer;
        // "%f" prints a point here, so the loop stops there at the latest: -1e-7 goes from
        // "-0.000000" to "-0." and then to "-0".
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
        EXPECT_EQ(System::formatDouble(value), std::wstring(text.begin(), text.end())) << value;
    }
}

TEST(FormatDoubleTest, IgnoresACommaLocale)
{
    // The name is copied because a later setlocale call may overwrite the string behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "locales-all is needed";
    for (const auto& c : cases) {
        EXPECT_EQ(System::formatDouble(c.value), c.text) << c.value;
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
