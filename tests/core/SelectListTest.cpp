/*
 * Checks a two-way list of values and names. A value keeps the first name it was given. A name
 * leads to its smallest value when the list is built in one go, but to the value it was first
 * indexed under when entries are inserted one by one.
 */
#include "core/SelectList.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(SelectListTest, FirstNameOfAValueAndSmallestValueOfAName)
{
    // C is dropped because 1 is already called A, which leaves three entries. A stands under 1 and
    // 3, and a search for it gives 1.
    const System::SelectList list{{1, L"A"}, {2, L"B"}, {1, L"C"}, {3, L"A"}};
    const struct {
        std::int32_t value;
        const wchar_t* name;
    } names[] = {{1, L"A"}, {2, L"B"}, {3, L"A"}};
    for (const auto& c : names) {
        EXPECT_STREQ(list.findName(c.value), c.name) << c.value;
    }
    EXPECT_EQ(list.findValue(L"A"), 1);
    EXPECT_EQ(list.findValue(L"B"), 2);
    EXPECT_FALSE(list.containsName(L"C"));
    EXPECT_EQ(list.getNames().size(), 3u);
}

TEST(SelectListTest, SmallestValueWinsWhateverTheListingOrder)
{
    // The shared name is listed under 5 first, yet -2 must win; the values compare as signed
    // numbers.
    const System::SelectList list{{5, L"\x901A\x5E38"}, {-2, L"\x901A\x5E38"}, {0, L"\x52A0\x7B97"}};
    EXPECT_EQ(list.findValue(L"\x901A\x5E38"), -2);
    std::vector<std::int32_t> order;
    // getNames() runs through the values in ascending order, not in the order they were listed.
    for (const auto& [value, name] : list.getNames()) {
        order.push_back(value);
    }
    EXPECT_EQ(order, (std::vector<std::int32_t>{-2, 0, 5}));
}

TEST(SelectListTest, MissingEntriesRaiseOutOfRange)
{
    const System::SelectList list{{1, L"A"}};
    EXPECT_THROW(list.findName(2), std::out_of_range);
    EXPECT_THROW(list.findValue(L"a"), std::out_of_range);  // exact comparison
    EXPECT_FALSE(list.containsValue(2));
    EXPECT_TRUE(list.containsValue(1));
    const System::SelectList empty;
    EXPECT_THROW(empty.findValue(L""), std::out_of_range);
}

// A run-time list built entry by entry keeps the same two rules.
class GrowingList : public System::SelectList {
public:
    void add(std::int32_t value, const wchar_t* name) { insertValue(value, name); }
};

TEST(SelectListTest, InsertedEntriesKeepTheRules)
{
    GrowingList list;
    list.add(3, L"X");
    // Refused as a whole: 3 already has a name, so Y doesn't enter the name index either.
    list.add(3, L"Y");
    list.add(1, L"X");
    EXPECT_STREQ(list.findName(3), L"X");
    EXPECT_STREQ(list.findName(1), L"X");
    EXPECT_FALSE(list.containsName(L"Y"));
    // The name was indexed under 3 before 1 existed; the first index entry stays.
    EXPECT_EQ(list.findValue(L"X"), 3);
}

}  // namespace
