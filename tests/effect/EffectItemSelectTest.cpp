/*
 * Checks items whose value is picked from a list: plain selects, select buttons, figures and
 * fonts. The tests follow a choice from name to number and back, through both the current text
 * form and an older one, and pin down what remains when a name or number isn't in the list.
 * Figures and fonts look their names up in shared resource lists, which must be filled before an
 * item is built. The font test also changes the global default family and has to restore it.
 */
#include "effect/item/EffectItemSelect.h"

#include "AllItemsEffect.h"
#include "core/SettingService.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Effect::EffectItemSelect;

enum class SelectOp { Write, Read, Older };

// For Write, text is the expected output; for Read and Older it is the input. The value is
// compared with after in all three.
struct SelectCase {
    const char* what;
    SelectOp op;
    std::int32_t before;
    std::string text;
    std::int32_t after;
};

TEST(EffectItemSelectTest, BlendModeList)
{
    // In the older form, up to two characters are tried as a number: "2" gives 2, and "99", being
    // absent from the list, gives 0. Anything longer is looked up as a name, so "100" matches
    // nothing and 5 stays. Length counts bytes: 差分 takes six in UTF-8 and is therefore a name.
    const std::vector<SelectCase> cases = {
        {"value 1 writes its name", SelectOp::Write, 1, "加算", 1},
        {"a name reads as its value", SelectOp::Read, 5, "通常", 0},
        {"an unknown name keeps the value", SelectOp::Read, 5, "普通", 5},
        {"names are compared exactly", SelectOp::Read, 5, "加算 ", 5},
        {"older number of the list", SelectOp::Older, 5, "2", 2},
        {"older number not in the list", SelectOp::Older, 5, "99", 0},
        {"older text longer than two characters is a name", SelectOp::Older, 5, "差分", 12},
        {"three digits are no older number", SelectOp::Older, 5, "100", 5},
        {"older two characters that are no number", SelectOp::Older, 5, "xx", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Effect::EffectItem*> owner;
        EffectItemSelect item(owner, L"合成モード", c.before, TestEffects::blendModes());
        switch (c.op) {
        case SelectOp::Write: EXPECT_EQ(item.toString(), c.text); break;
        case SelectOp::Read: item.fromString(c.text); break;
        case SelectOp::Older: item.loadVnjValue(c.text, L"blend", L"全項目", false); break;
        }
        EXPECT_EQ(item.value, c.after);
    }
}

TEST(EffectItemSelectTest, ValueOutsideTheListCannotBeWritten)
{
    std::vector<Effect::EffectItem*> owner;
    // The constructor accepts 13 although the list has no such value; the failure comes later,
    // when the name is needed.
    EffectItemSelect item(owner, L"合成モード", 13, TestEffects::blendModes());
    try {
        item.toString();
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
    try {
        // Asking the list directly for an unknown name throws, whereas fromString on an item keeps
        // its value. The two messages differ because value to name and name to value are separate
        // maps.
        TestEffects::blendModes().findValue(L"無い");
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
    }
}

TEST(EffectItemSelectTest, SharedListKeepsFirstNamesAndSmallestValues)
{
    auto list = EffectItemSelect::SharedList::create(L"スクリプト");
    EXPECT_EQ(std::wstring(list->listName), L"スクリプト");
    list->addItem(1, L"一");
    list->addItem(1, L"壱");  // a second name for a value is dropped
    list->addItem(2, L"同じ");
    list->addItem(4, L"同じ");  // one name for two values reads as the smaller
    std::vector<Effect::EffectItem*> owner;
    EffectItemSelect first(owner, L"種類", 4, list);
    EffectItemSelect second(owner, L"種類2", 1, list);
    // The three owners are the local pointer and the two items.
    EXPECT_EQ(list.use_count(), 3);
    EXPECT_EQ(first.list, list.get());

    EXPECT_EQ(second.toString(), "一");
    second.fromString("壱");
    // The dropped name isn't kept as an alias either, so reading it finds nothing and the value
    // stays 1.
    EXPECT_EQ(second.value, 1);
    first.value = 2;
    second.fromString("一");
    EXPECT_EQ(first.toString(), "同じ");
    first.value = 4;
    const std::string written = first.toString();
    EXPECT_EQ(written, "同じ");
    first.fromString(written);
    // Both 2 and 4 write 同じ, and reading that name picks the smaller value, so an item holding 4
    // comes back as 2 after a round trip.
    EXPECT_EQ(first.value, 2);

    // Snapshots share the list.
    auto snapshot = first.clone();
    EXPECT_EQ(list.use_count(), 4);
    EXPECT_EQ(Effect::EffectItem::to<EffectItemSelect>(*snapshot).listOwner, list);
    // The count follows the values 1, 2 and 4: 同じ counts twice and the dropped 壱 not at all.
    EXPECT_EQ(list->getNames().size(), 3u);
}

TEST(EffectItemSelectTest, SelectButtonSnapshotIsAPlainSelect)
{
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemSelectButton button(owner, L"配置", 3, TestEffects::blendModes(), 0.0f, 0.4f);
    EXPECT_EQ(button.typeCode, Effect::EffectItemType::SelectButton);
    auto snapshot = button.clone();
    EXPECT_EQ(snapshot->typeCode, Effect::EffectItemType::SelectButton);
    // The copy keeps the button's type code but is not a button object, so code handling snapshots
    // can't rely on a cast to recognise one. Comparing and assigning still work between the two
    // classes.
    EXPECT_EQ(dynamic_cast<Effect::EffectItemSelectButton*>(snapshot.get()), nullptr);
    EXPECT_TRUE(snapshot->equals(button));
    button.value = 4;
    EXPECT_FALSE(snapshot->equals(button));
    button.assign(*snapshot);
    EXPECT_EQ(button.value, 3);
}

// Fills the lists before each figure test, since building an item already looks up its default
// name.
class FigureTest : public testing::Test {
protected:
    void SetUp() override { TestEffects::fillResourceLists(); }
};

enum class FigureOp { Read, Older, SetPath };

// A chosen file shows as index -1 with its path; a chosen entry has its index and an empty path.
struct FigureCase {
    const char* what;
    FigureOp op;
    std::string text;
    std::int32_t index;
    std::wstring path;
    std::string written;
};

TEST_F(FigureTest, FigureNamesAgainstPaths)
{
    // A dot is what makes an unlisted text a file: "星.svg" becomes a path, while "星" leaves the
    // item on its starting entry 円. An older number outside the list, such as 42, falls to entry
    // 0, and an empty path doesn't clear the current entry.
    const std::vector<FigureCase> cases = {
        {"a figure name is an entry", FigureOp::Read, "三角形", 3, L"", "三角形"},
        {"a text with a dot is a file", FigureOp::Read, "/figures/星.svg", -1, L"/figures/星.svg", "/figures/星.svg"},
        {"no dot and no figure name: nothing", FigureOp::Read, "星", 1, L"", "円"},
        {"older number", FigureOp::Older, "2", 2, L"", "四角形"},
        {"older number outside the list", FigureOp::Older, "42", 0, L"", "背景"},
        {"older longer text is a name or file", FigureOp::Older, "星.svg", -1, L"星.svg", "星.svg"},
        {"an empty path keeps the entry", FigureOp::SetPath, "", 1, L"", "円"},
        {"a path chooses the file", FigureOp::SetPath, "/a/b.svg", -1, L"/a/b.svg", "/a/b.svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Effect::EffectItem*> owner;
        Effect::EffectItemFigureSelect item(owner, L"図形", L"円");
        switch (c.op) {
        case FigureOp::Read: item.fromString(c.text); break;
        case FigureOp::Older: item.loadVnjValue(c.text, L"figure", L"図形", false); break;
        case FigureOp::SetPath: item.setFilePath(System::utf8ToWide(c.text)); break;
        }
        EXPECT_EQ(item.index, c.index);
        EXPECT_EQ(item.path, c.path);
        EXPECT_EQ(item.toString(), c.written);
        // The pointer is valid even when an entry is chosen; it then leads to an empty string. The
        // ASSERT protects the dereference that follows.
        ASSERT_NE(item.getFilePath(), nullptr);
        EXPECT_EQ(*item.getFilePath(), c.path);
    }
}

TEST_F(FigureTest, EntryFromAFileAndBackClearsThePath)
{
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemFigureSelect item(owner, L"図形", nullptr, Effect::EffectItemType::ScriptFigureSelect);
    EXPECT_EQ(item.typeCode, Effect::EffectItemType::ScriptFigureSelect);
    // A null default name selects entry 1.
    EXPECT_EQ(item.index, 1);
    item.setFilePath(L"/figures/hoshi.svg");
    // The display name drops the folder, unlike the text form, which writes the full path.
    EXPECT_EQ(item.getName(), L"hoshi.svg");
    auto snapshot = item.clone();
    item.fromString("背景");
    EXPECT_EQ(item.index, 0);
    EXPECT_TRUE(item.path.empty());
    EXPECT_EQ(item.getName(), L"背景");
    EXPECT_FALSE(item.equals(*snapshot));
    // Path and index have to come back together, since -1 without a path would choose nothing.
    item.assign(*snapshot);
    EXPECT_EQ(item.path, L"/figures/hoshi.svg");
    EXPECT_EQ(item.index, -1);
}

TEST_F(FigureTest, UnknownDefaultFigureRaises)
{
    std::vector<Effect::EffectItem*> owner;
    try {
        Effect::EffectItemFigureSelect item(owner, L"図形", L"星形");
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
    }
    // The constructor threw, so no pointer to the unfinished item may remain in the list.
    EXPECT_TRUE(owner.empty());
}

TEST(EffectItemFontSelectTest, FamiliesAndTheDefaultFamily)
{
    // The default family is shared by the whole program, so it is saved here and put back at the
    // end.
    const std::wstring savedDefault = Setting::Metric::defaultFamily;
    Setting::Metric::defaultFamily = L"Noto Sans CJK JP";
    TestEffects::fillResourceLists();
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemFontSelect byDefault(owner, L"フォント", nullptr);
    Effect::EffectItemFontSelect named(owner, L"フォント", L"Noto Serif");
    Effect::EffectItemFontSelect missing(owner, L"フォント", L"Missing Sans");
    EXPECT_EQ(byDefault.typeCode, Effect::EffectItemType::FontSelect);
    // The families are Noto Sans at 0, Noto Sans CJK JP at 1 and Noto Serif at 2. A null name and
    // a missing family both resolve to the default, hence 1.
    EXPECT_EQ(byDefault.value, 1);
    EXPECT_EQ(named.value, 2);
    EXPECT_EQ(missing.value, 1);
    EXPECT_EQ(named.toString(), "Noto Serif");
    // A project naming a family that is not installed reads as the default family.
    Effect::EffectItemFontSelect loaded(owner, L"フォント", nullptr);
    loaded.fromString("Missing Sans");
    // The missing name isn't remembered: saving this item would write the default family in its
    // place.
    EXPECT_EQ(loaded.toString(), "Noto Sans CJK JP");
    loaded.fromString("Noto Sans");
    EXPECT_EQ(loaded.value, 0);
    EXPECT_EQ(Effect::EffectItemFontSelect::findFontIndex(L"Noto Serif"), 2);

    // No family of the default name: index 0.
    Setting::Metric::defaultFamily = L"Nowhere";
    Effect::EffectItemFontSelect::resetFontList();
    EXPECT_EQ(Effect::EffectItemFontSelect::findFontIndex(nullptr), 0);
    // Later tests would otherwise run with the default "Nowhere". The list is reset again after
    // the name is restored, as it was after the change.
    Setting::Metric::defaultFamily = savedDefault;
    Effect::EffectItemFontSelect::resetFontList();
}

}  // namespace
