/*
 * Checks how the image sequence pattern takes a file name apart, by running a table of
 * wide-character names through a whole-name regex match and comparing the three capture groups.
 */
#include "effect/filter/FilterPass.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// Prefix (shortest), frame digits (the last run before the extension), extension.
TEST(FilterPass, TheImageSequencePatternSplitsNumberedFileNames)
{
    const struct {
        const wchar_t* name;
        bool matches;
        const wchar_t* prefix;
        const wchar_t* digits;
        const wchar_t* extension;
    } cases[] = {
        {L"photo0012.png", true, L"photo", L"0012", L".png"},
        {L"take2_frame007.jpeg", true, L"take2_frame", L"007", L".jpeg"},
        {L"a.b12.jpg", true, L"a.b", L"12", L".jpg"},
        {L"99.png", true, L"", L"99", L".png"},
        {L"写真10.png", true, L"写真", L"10", L".png"},
        {L"still.png", false, nullptr, nullptr, nullptr},
        {L"frame12", false, nullptr, nullptr, nullptr},
        {L"frame12.tar.gz", false, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        std::wsmatch match;
        // The match holds iterators into this string, so it must be a named local that outlives
        // the reads of the groups below.
        const std::wstring name = c.name;
        ASSERT_EQ(std::regex_match(name, match, Effect::imageSequencePattern()), c.matches)
            << std::string(name.begin(), name.end());
        // Groups are read for matching names only, since the null pointers of the other rows
        // cannot be compared with a string.
        if (c.matches) {
            EXPECT_EQ(match[1].str(), c.prefix);
            EXPECT_EQ(match[2].str(), c.digits);
            EXPECT_EQ(match[3].str(), c.extension);
        }
    }
    // Built once and shared.
    EXPECT_EQ(&Effect::imageSequencePattern(), &Effect::imageSequencePattern());
}

}  // namespace
