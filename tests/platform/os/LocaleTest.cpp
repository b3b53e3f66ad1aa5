#include "platform/os/Locale.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string printed(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

TEST(LocaleTest, CharacterClassesFromTheEnvironmentNumbersInC)
{
    const struct {
        const char* environment;
        const char* ctype;
    } cases[] = {
        {"de_DE.UTF-8", "de_DE.UTF-8"},
        {"ja_JP.UTF-8", "ja_JP.UTF-8"},
        {"ja_JP.EUC-JP", "C.UTF-8"},   // not UTF-8
        {"C", "C.UTF-8"},
        {"xx_YY.nothing", "C.UTF-8"},  // not installed
    };
    for (const auto& c : cases) {
        setenv("LC_ALL", c.environment, 1);
        // As QApplication does before the layer gets its turn again.
        std::setlocale(LC_ALL, "");
        Platform::Os::setupLocale();
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), c.ctype) << c.environment;
        EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8") << c.environment;
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C") << c.environment;
        EXPECT_EQ(printed(1.5), "1.500000") << c.environment;
        EXPECT_EQ(std::strtod("2.25", nullptr), 2.25) << c.environment;
    }
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
    Platform::Os::setupLocale();
}

}  // namespace
