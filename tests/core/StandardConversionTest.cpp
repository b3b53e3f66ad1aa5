#include "core/StandardConversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

namespace {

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
    for (const char* text : {"", "abc", " ", "-", "+ 1", ".5"}) {
        EXPECT_EQ(errorOf<std::invalid_argument>([&] { System::stoi(text); }), "invalid stoi argument") << text;
    }
    for (const char* text : {"2147483648", "-2147483649", "99999999999999999999"}) {
        EXPECT_EQ(errorOf<std::out_of_range>([&] { System::stoi(text); }), "stoi argument out of range") << text;
    }
}

TEST(StandardConversionTest, ReadsDoublesAsTheStandardConversionDoes)
{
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
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "locales-all is needed";
    EXPECT_EQ(System::stod("1.5"), 1.5);
    EXPECT_EQ(System::stod("-12.25"), -12.25);
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
