/*
 * Checks that the locale set-up takes character classes from the environment when they are UTF-8,
 * falls back to C.UTF-8 otherwise, and leaves number formatting in C. The locale and the
 * environment belong to the whole process, so the first test puts them back at its end. The German
 * and Japanese locales must be installed for the rows that name them to pass.
 */
#include "platform/os/Locale.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ios>
#include <string>

#include "platform/os/ErrorCode.h"

namespace {

// The decimal mark of %f follows LC_NUMERIC, so a German setting would give "1,500000".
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
        // LC_ALL outranks LANG and the other LC_ variables, so the outcome does not depend on the
        // machine's own settings.
        setenv("LC_ALL", c.environment, 1);
        // As QApplication does before the layer gets its turn again.
        std::setlocale(LC_ALL, "");
        Platform::Os::setupLocale();
        // A null locale only asks for the current name and changes nothing.
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), c.ctype) << c.environment;
        EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8") << c.environment;
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C") << c.environment;
        EXPECT_EQ(printed(1.5), "1.500000") << c.environment;
        // With a decimal comma the parse would stop at the point and give 2.
        EXPECT_EQ(std::strtod("2.25", nullptr), 2.25) << c.environment;
    }
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
    Platform::Os::setupLocale();
}

// The interface's language for boxes; the plain text without that locale or an errno.
TEST(LocaleTest, SystemMessagesInTheInterfaceLanguage)
{
    const struct {
        std::uint32_t hresult;
        const char* locale;
        const char* message;
    } cases[] = {
        {0x80070002u, "ja_JP.UTF-8", "そのようなファイルやディレクトリはありません"},
        {0x80070005u, "ja_JP.UTF-8", "許可がありません"},
        {0x80070002u, "xx_NOWHERE.UTF-8", "No such file or directory"},
        {0x80004005u, "ja_JP.UTF-8", "unknown error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::Os::systemMessageIn(static_cast<std::int32_t>(c.hresult), c.locale), c.message)
            << std::hex << c.hresult << " " << c.locale;
    }
    // The process's own messages stay as they were.
    EXPECT_EQ(Platform::Os::systemMessage(static_cast<std::int32_t>(0x80070002u)),
              "No such file or directory");
}

}  // namespace
