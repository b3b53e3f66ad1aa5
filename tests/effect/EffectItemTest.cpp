#include "core/FileName.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemButton.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemCheckButton.h"
#include "effect/item/EffectItemCheckInteger.h"
#include "effect/item/EffectItemControlHook.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemFolder.h"
#include "effect/item/EffectItemGroupLabel.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemScene.h"
#include "effect/item/EffectItemSeparator.h"
#include "effect/item/EffectItemString.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/MovementLookup.h"
#include "MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace effect_item_test {

namespace {

using TestSupport::messageOf;

using namespace Effect;

const wchar_t allItemsName[] = L"全項目";

// One item of every simple kind, plus three linked number tracks.
class AllItems : public EffectBase {
public:
    AllItems() : EffectBase(allItemsName, EffectKind::Filter, EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<AllItems>(); }

    EffectItemCheck check{items, L"チェック", false, true};
    EffectItemCheckInteger scriptCheck{items, L"スクリプトチェック", false, true};
    EffectItemCheckButton bold{items, L"B", false, 0.8f, 0.9f};
    EffectItemButton button{items, L"ボタン", {}, 0.0f, 0.333f};
    EffectItemGroupLabel groupLabel{items, L"グループ"};
    EffectItemSeparator separator{items, L"区切り"};
    EffectItemString string{items, L"文字列", L"初期値"};
    EffectItemString code{items, L"コード", L"", EffectItemType::ScriptCode};
    EffectItemString quoted{items, L"引用", L"", EffectItemType::ScriptString};
    EffectItemString table{items, L"表", L"", EffectItemType::ScriptTable};
    EffectItemFile file{items, L"ファイル", L"", L"AllFile (*.*)"};
    EffectItemFolder folder{items, L"フォルダ", L""};
    EffectItemInteger integer{items, L"整数", 50, 0, 4000, true};
    EffectItemInteger hiddenInteger{items, L"音声付き", 0, 0, 1, true, EffectItemType::HiddenInteger};
    EffectItemLayerRange layers{items, L"対象レイヤー数", 0, 0, 1000, true};
    EffectItemScene scene{items, L"シーン", 0, 0, 1000000};
    EffectItemNumber x{items, L"X", 0.0, -2000.0, 2000.0, 0.01};
    EffectItemNumber y{items, L"Y", 0.0, -2000.0, 2000.0, 0.1};
    EffectItemNumber z{items, L"Z", 0.0, -2000.0, 2000.0, 1.0};
    EffectItemNumberGroup group{items, L"Group", {&x, &y, &z}};
};

class EffectItemTest : public ::testing::Test {
protected:
    void SetUp() override { MovementLookup::add(std::make_shared<LinearMove>()); }
    void TearDown() override { MovementLookup::reset(); }

    System::ScopedHooks<EffectHooks> hooks{effectHooks()};
};

TEST_F(EffectItemTest, ItemsJoinTheirEffectInOrder)
{
    AllItems effect;
    ASSERT_EQ(effect.items.size(), 20u);
    EXPECT_EQ(effect.items.front(), &effect.check);
    EXPECT_EQ(effect.items[4], &effect.groupLabel);
    EXPECT_EQ(effect.items.back(), &effect.group);
    const std::uint8_t codes[] = {5, 103, 6, 202, 203, 204, 8, 100, 101, 102,
                                  9, 23, 0, 200, 14, 13, 1, 1, 1, 201};
    for (std::size_t i = 0; i < effect.items.size(); ++i) {
        EXPECT_EQ(effect.items[i]->typeCode, codes[i]) << i;
    }
    EXPECT_TRUE(effect.groupLabel.noValue);
    EXPECT_TRUE(effect.separator.noValue);
    EXPECT_FALSE(effect.button.noValue);
    EXPECT_FALSE(effect.check.noValue || effect.check.notifyChange || effect.check.hidden);
    EXPECT_EQ(effect.x.group, &effect.group);
    EXPECT_TRUE(effect.group.linked);
}

TEST_F(EffectItemTest, ValuesRoundTripThroughTextCloneAndAssign)
{
    // Item index, text read, text then written.
    const struct {
        std::size_t item;
        const char* read;
        const char* written;
    } cases[] = {
        {0, "2", "1"},
        {0, " -7x", "1"},
        {0, "0", "0"},
        {1, "1", "1"},
        {2, "5", "1"},
        {3, "押す", ""},
        {4, "x", ""},
        {5, "x", ""},
        {6, "こんにちは, world|1", "こんにちは, world|1"},
        {6, "", ""},
        {7, "return 1", "return 1"},
        {8, "\"quoted\\n\"", "\"quoted\\n\""},
        {9, "1,2,3", "1,2,3"},
        {10, "/tmp/素材/a.png", "/tmp/素材/a.png"},
        {11, "/tmp/フォルダ", "/tmp/フォルダ"},
        {12, "5000", "5000"},
        {12, "-12abc", "-12"},
        {13, "1", "1"},
        {14, "3", "3"},
        {15, "2", "2"},
        {16, "-0.05", "-0.05"},
        {16, "1.5", "1.50"},
        {16, "0,100,直線移動,0", "0.00,100.00,直線移動,0"},
        {17, "12.34", "12.3"},
        {18, "-7.6", "-8"},
        {19, "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "item " << c.item << " text " << c.read);
        AllItems source;
        AllItems target;
        EffectItem& item = *source.items[c.item];
        item.fromString(c.read);
        EXPECT_EQ(item.toString(), c.written);

        EffectItem& other = *target.items[c.item];
        other.fromString(item.toString());
        EXPECT_TRUE(other.equals(item));
        EXPECT_TRUE(item.equals(other));

        const std::unique_ptr<EffectItem> snapshot = item.clone();
        EXPECT_EQ(snapshot->typeCode, item.typeCode);
        EXPECT_EQ(snapshot->name, item.name);
        EXPECT_TRUE(snapshot->equals(item));
        EXPECT_EQ(snapshot->toString(), c.written);

        AllItems fresh;
        fresh.items[c.item]->assign(*snapshot);
        EXPECT_TRUE(fresh.items[c.item]->equals(item));
        EXPECT_EQ(fresh.items[c.item]->toString(), c.written);
        EXPECT_EQ(source.items.size(), 20u);
    }
}

TEST_F(EffectItemTest, EqualsSeesChangedValues)
{
    AllItems a;
    AllItems b;
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        EXPECT_TRUE(a.items[i]->equals(*b.items[i])) << i;
    }
    a.check.value = true;
    a.bold.value = true;
    a.string.value = L"別";
    a.file.path = L"/a";
    a.folder.path = L"/b";
    a.integer.value = 7;
    a.scene.value = 4;
    a.x.points[0] = 9;
    a.group.linked = false;
    for (const std::size_t i : {0u, 2u, 6u, 10u, 11u, 12u, 15u, 16u, 19u}) {
        EXPECT_FALSE(a.items[i]->equals(*b.items[i])) << i;
    }
    // Buttons, labels and separators have no value: always equal.
    for (const std::size_t i : {3u, 4u, 5u}) {
        EXPECT_TRUE(a.items[i]->equals(*b.items[i])) << i;
    }
    // An integer compares its value only.
    b.integer.value = 7;
    b.integer.maximum = 1;
    EXPECT_TRUE(a.integer.equals(b.integer));
}

TEST_F(EffectItemTest, AssignCopiesTheValueFieldsOnly)
{
    AllItems a;
    AllItems b;
    b.integer.value = 9;
    b.integer.defaultValue = 3;
    b.integer.minimum = -5;
    b.integer.maximum = 10;
    b.integer.hasRow = false;
    b.integer.notifyChange = true;
    a.integer.assign(b.integer);
    EXPECT_EQ(a.integer.value, 9);
    EXPECT_EQ(a.integer.defaultValue, 3);
    EXPECT_EQ(a.integer.minimum, -5);
    EXPECT_EQ(a.integer.maximum, 10);
    EXPECT_TRUE(a.integer.hasRow);
    EXPECT_FALSE(a.integer.notifyChange);

    b.bold.value = true;
    b.bold.hasRow = false;
    b.bold.left = 0.1f;
    a.bold.assign(b.bold);
    EXPECT_TRUE(a.bold.value);
    EXPECT_TRUE(a.bold.hasRow);
    EXPECT_EQ(a.bold.left, 0.8f);

    int clicks = 0;
    b.button.onClick = [&clicks] { ++clicks; };
    a.button.assign(b.button);
    EXPECT_FALSE(a.button.onClick);
}

TEST_F(EffectItemTest, SnapshotsOfSubclassesArePlainItems)
{
    AllItems effect;
    effect.bold.value = true;
    effect.bold.hidden = true;
    const std::unique_ptr<EffectItem> check = effect.bold.clone();
    EXPECT_EQ(check->typeCode, EffectItemType::CheckButton);
    EXPECT_EQ(dynamic_cast<EffectItemCheckButton*>(check.get()), nullptr);
    EXPECT_TRUE(EffectItem::to<EffectItemCheck>(*check).value);
    EXPECT_TRUE(EffectItem::to<EffectItemCheck>(*check).hasRow);
    EXPECT_TRUE(check->hidden);
    EXPECT_TRUE(check->equals(effect.bold));
    EXPECT_TRUE(effect.bold.equals(*check));
    effect.bold.value = false;
    EXPECT_FALSE(effect.bold.equals(*check));

    effect.layers.value = 12;
    effect.layers.hasRow = false;
    const std::unique_ptr<EffectItem> integer = effect.layers.clone();
    EXPECT_EQ(integer->typeCode, EffectItemType::LayerRange);
    EXPECT_EQ(dynamic_cast<EffectItemLayerRange*>(integer.get()), nullptr);
    EXPECT_EQ(EffectItem::to<EffectItemInteger>(*integer).value, 12);
    EXPECT_FALSE(EffectItem::to<EffectItemInteger>(*integer).hasRow);
    EXPECT_EQ(EffectItem::to<EffectItemInteger>(*integer).maximum, 1000);

    EXPECT_EQ(effect.scene.clone()->typeCode, EffectItemType::Scene);
    EXPECT_EQ(effect.scriptCheck.clone()->typeCode, EffectItemType::CheckInteger);

    int clicks = 0;
    effect.button.onClick = [&clicks] { ++clicks; };
    const std::unique_ptr<EffectItem> button = effect.button.clone();
    EffectItem::to<EffectItemButton>(*button).onClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(EffectItem::to<EffectItemButton>(*button).right, 0.333f);

    // A snapshot belongs to no effect.
    EXPECT_EQ(effect.items.size(), 20u);
    const std::unique_ptr<EffectItem> group = effect.group.clone();
    EXPECT_EQ(EffectItem::to<EffectItemNumberGroup>(*group).members, effect.group.members);
}

TEST_F(EffectItemTest, BadNumbersLeaveTheValue)
{
    AllItems effect;
    effect.check.value = true;
    EXPECT_EQ(messageOf([&] { effect.check.fromString("on"); }), "invalid stoi argument");
    EXPECT_TRUE(effect.check.value);
    effect.integer.value = 17;
    EXPECT_EQ(messageOf([&] { effect.integer.fromString("x1"); }), "invalid stoi argument");
    EXPECT_EQ(messageOf([&] { effect.integer.fromString("3000000000"); }), "stoi argument out of range");
    EXPECT_EQ(effect.integer.value, 17);
    effect.group.linked = false;
    EXPECT_EQ(messageOf([&] { effect.group.fromString(""); }), "invalid stoi argument");
    EXPECT_FALSE(effect.group.linked);
}

TEST_F(EffectItemTest, FilePaths)
{
    AllItems effect;
    EXPECT_EQ(effect.file.getFilePath(), &effect.file.path);
    EXPECT_EQ(effect.folder.getFilePath(), nullptr);
    EXPECT_EQ(effect.string.getFilePath(), nullptr);
    effect.file.setFilePath(L"/tmp/動画.avi");
    EXPECT_EQ(effect.file.path, L"/tmp/動画.avi");
    effect.file.setFilePath(L"");
    EXPECT_EQ(effect.file.path, L"");
    EXPECT_EQ(std::wstring(effect.file.filter), L"AllFile (*.*)");
    // A leading path variable is replaced whenever a path comes in.
    System::FileName::resetVariableList(L"/opt/quelmo");
    const std::wstring expanded = System::FileName::expandedPath(L"%AppInstall%/figure/star.png");
    ASSERT_EQ(expanded.find(L'%'), std::wstring::npos);
    effect.file.setFilePath(L"%AppInstall%/figure/star.png");
    EXPECT_EQ(effect.file.path, expanded);
    effect.file.path.clear();
    effect.file.fromString("%AppInstall%/figure/star.png");
    EXPECT_EQ(effect.file.path, expanded);
    EXPECT_EQ(effect.file.toString(), System::wideToUtf8(expanded));
    effect.folder.fromString("%AppInstall%/figure/star.png");
    EXPECT_EQ(effect.folder.path, expanded);
    std::vector<Effect::EffectItem*> owner;
    EffectItemFile preset{owner, L"ファイル", L"%AppInstall%/figure/star.png", L"AllFile (*.*)"};
    EXPECT_EQ(preset.path, expanded);
    System::FileName::resetVariableList();

    EXPECT_EQ(messageOf([&] { effect.folder.setFilePath(L"/x"); }),
              "not implement.\n\n[Place]\nEffect::EffectItem::setFilePath()");
}

TEST_F(EffectItemTest, DisplayLabelDropsThePrefix)
{
    std::vector<EffectItem*> owner;
    EffectItemCheck plain{owner, L"反転", false, true};
    EffectItemCheck prefixed{owner, L"色::反転::左右", false, true};
    EffectItemCheck empty{owner, L"", false, true};
    EXPECT_EQ(plain.getDisplayLabel(allItemsName), L"反転");
    EXPECT_EQ(prefixed.getDisplayLabel(allItemsName), L"反転::左右");
    EXPECT_EQ(empty.getDisplayLabel(allItemsName), L"");
    EXPECT_EQ(owner.size(), 3u);
}

TEST_F(EffectItemTest, RowsAreAskedOfThePanel)
{
    const auto shared = std::make_shared<AllItems>();
    AllItems& effect = *shared;
    auto* block = reinterpret_cast<Component::EffectSetting*>(&effect);
    // The model never looks into the row list: only the panel's row maker does.
    auto& rows = *reinterpret_cast<Window::WindowControlList*>(&effect);
    // Without a panel no item makes a row.
    for (EffectItem* item : effect.items) {
        EXPECT_EQ(item->createControl(block, rows, shared), nullptr);
    }

    std::vector<std::pair<ItemControlKind, EffectItem*>> asked;
    hooks->makeItemControl = [&](ItemControlKind kind, Component::EffectSetting* where,
                                 Window::WindowControlList& list, const std::shared_ptr<EffectBase>& owner,
                                 EffectItem& item) {
        EXPECT_EQ(where, block);
        EXPECT_EQ(&list, &rows);
        EXPECT_EQ(owner, shared);
        asked.emplace_back(kind, &item);
        return std::shared_ptr<Component::EffectItemBaseControl>(
            reinterpret_cast<Component::EffectItemBaseControl*>(&item), [](Component::EffectItemBaseControl*) {});
    };
    const auto rowsOf = [&]() {
        asked.clear();
        for (EffectItem* item : effect.items) {
            item->createControl(block, rows, shared);
        }
        return asked;
    };
    std::vector<std::pair<ItemControlKind, EffectItem*>> expected = {
        {ItemControlKind::Check, &effect.check},        {ItemControlKind::Check, &effect.scriptCheck},
        {ItemControlKind::CheckButton, &effect.bold},   {ItemControlKind::Button, &effect.button},
        {ItemControlKind::Separator, &effect.separator}, {ItemControlKind::String, &effect.string},
        {ItemControlKind::String, &effect.code},        {ItemControlKind::String, &effect.quoted},
        {ItemControlKind::String, &effect.table},       {ItemControlKind::File, &effect.file},
        {ItemControlKind::Folder, &effect.folder},      {ItemControlKind::Integer, &effect.integer},
        {ItemControlKind::LayerRange, &effect.layers},  {ItemControlKind::Scene, &effect.scene},
        {ItemControlKind::Number, &effect.x},           {ItemControlKind::Number, &effect.y},
        {ItemControlKind::Number, &effect.z},
    };
    EXPECT_EQ(rowsOf(), expected);

    // Switched off: checks and integers by hasRow, numbers by createsRow; the
    // check button and the scene row are made whatever their flags.
    effect.check.hasRow = false;
    effect.bold.hasRow = false;
    effect.integer.hasRow = false;
    effect.layers.hasRow = false;
    effect.scene.hasRow = false;
    effect.x.createsRow = 0;
    expected = {
        {ItemControlKind::Check, &effect.scriptCheck},  {ItemControlKind::CheckButton, &effect.bold},
        {ItemControlKind::Button, &effect.button},      {ItemControlKind::Separator, &effect.separator},
        {ItemControlKind::String, &effect.string},      {ItemControlKind::String, &effect.code},
        {ItemControlKind::String, &effect.quoted},      {ItemControlKind::String, &effect.table},
        {ItemControlKind::File, &effect.file},          {ItemControlKind::Folder, &effect.folder},
        {ItemControlKind::Scene, &effect.scene},        {ItemControlKind::Number, &effect.y},
        {ItemControlKind::Number, &effect.z},
    };
    EXPECT_EQ(rowsOf(), expected);
}

}  // namespace

}  // namespace effect_item_test
