/*
 * Checks that font items take their list from the font manager when no names were given, in the
 * same order, and that an item's text and index convert into each other.
 */
#include "effect/FontFamilyList.h"
#include "effect/item/EffectItemFontSelect.h"

#include "core/Singleton.h"
#include "core/Text.h"
#include "media/Direct2DService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Without a given list the font items list the font manager's families, so that a text
// object's font has a name to be saved under.
TEST(FontListFromManagerTest, TheFontItemsListTheInstalledFamilies)
{
    // The name list and the item's font list are shared state, so both are cleared before the test
    // and again after it.
    Effect::FontFamilyList::setNames({});
    Effect::EffectItemFontSelect::resetFontList();
    {
        System::Singleton<Media::Direct2DService> direct2d;
        std::vector<std::wstring> expected;
        for (const Media::FontDefine* define : direct2d.getInstance()->fontManager.getFontDefineListByName()) {
            expected.push_back(define->name);
        }
        ASSERT_FALSE(expected.empty()) << "no font installed";
        const auto& list = Effect::EffectItemFontSelect::getFontList();
        // The position in the list is the value an item stores, so the order must match as well as
        // the names.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(list.findName(std::int32_t(i)), expected[i]);
        }
        std::vector<Effect::EffectItem*> owner;
        Effect::EffectItemFontSelect font(owner, L"フォント", nullptr);
        EXPECT_EQ(font.toString(), System::wideToUtf8(expected[std::size_t(font.value)]));
        font.fromString(System::wideToUtf8(expected.back()));
        // The last family lies at index size - 1.
        EXPECT_EQ(font.value, std::int32_t(expected.size()) - 1);
    }
    Effect::FontFamilyList::setNames({});
    Effect::EffectItemFontSelect::resetFontList();
}

}  // namespace
