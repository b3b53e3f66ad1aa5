/*
 * Checks how a media file item reads, writes, copies and compares its text, which type codes two
 * number-track items report, and which row each of the media and mask items asks for. The items
 * are built on a plain list of pointers, which each constructor extends by its own item. No test
 * here sets up a project, so a scene looked up by name or number is not found. The row test goes
 * through the global effect hooks, where a recording function stands in for the panel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/item/EffectItemLayerObject.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemTimeRangeNumber.h"

namespace {

// The steps share one item and build on each other: a refused text is checked against the source
// the step before left behind.
TEST(SourceItemsTest, MediaFileTextChoosesAPathOrANamedBufferAndKeepsItOtherwise)
{
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemMediaFile item(owner, L"画像");
    ASSERT_EQ(owner.size(), 1u);
    EXPECT_EQ(item.typeCode, Effect::EffectItemType::MediaFile);
    EXPECT_EQ(item.toString(), "");
    for (const std::string text : {"/m/a b.png", "*buffer"}) {
        item.fromString(text);
        EXPECT_EQ(item.toString(), text);
        EXPECT_EQ(item.sceneId, -1);
    }
    // No scene of that name and neither a "." nor a leading "*": the source stays.
    item.fromString("シーン1");
    EXPECT_EQ(item.toString(), "*buffer");
    // Empty text is ignored as well, whereas setFilePath(L"") further down does clear the source.
    item.fromString("");
    EXPECT_EQ(item.toString(), "*buffer");

    item.fromString("C:\\old\\path.avi");
    // Set by hand, since no such file is opened; the clone must carry the number over.
    item.frameCount = 300;
    const std::unique_ptr<Effect::EffectItem> copy = item.clone();
    EXPECT_TRUE(copy->equals(item));
    EXPECT_EQ(copy->toString(), "C:\\old\\path.avi");
    EXPECT_EQ(static_cast<Effect::EffectItemMediaFile&>(*copy).frameCount, 300);
    // A clone does not enter the list: it still holds the first item alone, and the unique_ptr
    // owns the copy.
    EXPECT_EQ(owner.size(), 1u);

    Effect::EffectItemMediaFile other(owner, L"パターン画像");
    // After assign() the two compare equal although their names differ, so the name takes no part
    // in equality.
    EXPECT_FALSE(other.equals(item));
    other.assign(item);
    EXPECT_EQ(other.toString(), "C:\\old\\path.avi");
    // The frame count is a cache, not part of the value.
    other.frameCount = 0;
    EXPECT_TRUE(other.equals(item));

    // An empty path clears the source; a scene the project does not have chooses none.
    other.setFilePath(L"");
    EXPECT_EQ(other.toString(), "");
    other.setScene(3);
    EXPECT_EQ(other.sceneId, -1);
}

TEST(SourceItemsTest, TimeRangeAndLayerObjectAreNumberTracksOfTheirCodes)
{
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemTimeRangeNumber position(owner, L"再生位置", 0.0, 0.0, 100000.0, 0.01);
    Effect::EffectItemLayerObject layer(owner, L"目標レイヤー", 0.0, 0.0, 1000.0, 1.0);
    EXPECT_EQ(position.typeCode, Effect::EffectItemType::TimeRangeNumber);
    EXPECT_EQ(position.converter, nullptr);
    EXPECT_EQ(layer.typeCode, Effect::EffectItemType::Number);
    ASSERT_EQ(owner.size(), 2u);

    // Reading back its own text must leave the item usable before a value is set at point 0.
    layer.fromString(layer.toString());
    layer.setValueAt(3.0, 0);
    Effect::EffectItemLayerObject read(owner, L"目標レイヤー", 0.0, 0.0, 1000.0, 1.0);
    // The value travels as text only: 3.0 is written by one item and read as 3.0f by another.
    read.fromString(layer.toString());
    EXPECT_EQ(read.getPointValue(0), 3.0f);
}

}  // namespace

#include "core/ScopedHooks.h"
#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemControlHook.h"
#include "effect/item/EffectItemMaskSelect.h"

namespace {

// The member initialisers pass the base's list, so image is entered before mask. create() gives
// null because no second instance is needed here.
class SourceOwner : public Effect::EffectBase {
public:
    SourceOwner() : EffectBase(L"画像合成", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    Effect::EffectItemMediaFile image{items, L"画像"};
    Effect::EffectItemMaskSelect mask{items, L"マスクの種類"};
};

TEST(SourceItemsTest, MediaAndMaskItemsAskForTheirOwnRows)
{
    // The function installed below captures a local by reference, so it must not stay in the
    // global hooks after this test.
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    const auto shared = std::make_shared<SourceOwner>();
    SourceOwner& effect = *shared;
    // The model never looks into the row list: only the panel's row maker does.
    auto& rows = *reinterpret_cast<Window::WindowControlList*>(&effect);
    // With no row maker installed the item gives a null row.
    EXPECT_EQ(effect.image.createControl(nullptr, rows, shared), nullptr);
    std::vector<std::pair<Effect::ItemControlKind, Effect::EffectItem*>> asked;
    Effect::effectHooks().makeItemControl = [&](Effect::ItemControlKind kind, Component::EffectSetting*,
                                                Window::WindowControlList&,
                                                const std::shared_ptr<Effect::EffectBase>&, Effect::EffectItem& item) {
        asked.emplace_back(kind, &item);
        return std::shared_ptr<Component::EffectItemBaseControl>();
    };
    // Walking the list, not the members, also fixes the order: image is asked first, then mask.
    for (Effect::EffectItem* item : effect.items) {
        item->createControl(nullptr, rows, shared);
    }
    const std::vector<std::pair<Effect::ItemControlKind, Effect::EffectItem*>> expected = {
        {Effect::ItemControlKind::MediaFile, &effect.image}, {Effect::ItemControlKind::MaskSelect, &effect.mask}};
    EXPECT_EQ(asked, expected);
}

}  // namespace
