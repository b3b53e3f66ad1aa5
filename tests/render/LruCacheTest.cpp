#include "render/LruCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Cache = System::LruCache<std::wstring, int>;

std::shared_ptr<int> value(int v)
{
    return std::make_shared<int>(v);
}

TEST(LruCacheTest, EvictsTheLeastRecentlyUsedAndKeepsTheTotal)
{
    Cache cache;
    cache.limit = 10;
    cache.insert(L"a", value(1), 4);
    cache.insert(L"b", value(2), 4);
    // A lookup makes "a" the most recent, so "b" is the one to go.
    EXPECT_EQ(*cache.find(L"a"), 1);
    cache.insert(L"c", value(3), 4);
    EXPECT_EQ(cache.find(L"b"), nullptr);
    EXPECT_EQ(*cache.find(L"a"), 1);
    EXPECT_EQ(*cache.find(L"c"), 3);
    EXPECT_EQ(cache.total, 8u);

    // The same key replaces its entry and corrects the total.
    cache.insert(L"a", value(5), 1);
    EXPECT_EQ(*cache.find(L"a"), 5);
    EXPECT_EQ(cache.total, 5u);
    EXPECT_EQ(cache.count(), 2u);

    // An entry larger than the whole limit goes at once, after every older one.
    const auto big = value(9);
    cache.insert(L"big", big, 11);
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.total, 0u);
    EXPECT_EQ(*big, 9);
}

TEST(LruCacheTest, LimitZeroKeepsNothingAndRemoveIfSubtractsSizes)
{
    Cache cache;
    cache.limit = 100;
    for (int i = 0; i < 6; ++i) {
        cache.insert(std::to_wstring(i), value(i), std::uint64_t(i) + 1);
    }
    cache.removeIf([](const std::wstring& key) { return key == L"1" || key == L"4"; });
    EXPECT_EQ(cache.total, 1u + 3u + 4u + 6u);
    EXPECT_EQ(cache.find(L"4"), nullptr);
    EXPECT_EQ(*cache.find(L"5"), 5);
    cache.limit = 0;
    cache.trim();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.total, 0u);
    cache.insert(L"x", value(1), 0);
    EXPECT_EQ(*cache.find(L"x"), 1) << "an entry of size 0 fits a limit of 0";
}

}  // namespace
