#include "platform/text/NaturalOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The collator follows the system locale, read once per process: this program
// sets a Japanese one before its first comparison.
TEST(NaturalOrderTest, JapaneseLocaleSortsLikeTheListsExpect)
{
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    std::vector<std::wstring> names{L"file10", L"File2", L"\x30D5\x30A1\x30A4\x30EB", L"file1",
                                    L"_file3", L"\x3075\x3041\x3044\x308B"};
    std::stable_sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return Platform::Text::compareNatural(a, b) < 0;
    });
    const std::vector<std::wstring> expected{L"file1", L"File2", L"_file3", L"file10",
                                             L"\x30D5\x30A1\x30A4\x30EB", L"\x3075\x3041\x3044\x308B"};
    EXPECT_EQ(names, expected);

    const struct {
        std::wstring a, b;
        int result;
    } cases[] = {
        {L"\x3042", L"\x30A2", 0},       // hiragana and katakana
        {L"\x30AB", L"\xFF76", 0},       // full and half width
        {L"\xFF11\xFF10", L"9", 1},      // full-width digits count as numbers
        {L"a 2", L"a10", -1},
        {L"\x3042", L"\x3044", -1},
    };
    // Each thread has its own collator with the same rules.
    std::vector<int> results;
    std::thread worker([&] {
        for (const auto& c : cases) {
            results.push_back(Platform::Text::compareNatural(c.a, c.b));
        }
    });
    worker.join();
    ASSERT_EQ(results.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(results[i], cases[i].result) << i;
        EXPECT_EQ(Platform::Text::compareNatural(cases[i].a, cases[i].b), cases[i].result) << i;
    }
}

}  // namespace
