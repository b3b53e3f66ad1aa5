#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/item/EffectItemLayerObject.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemTimeRangeNumber.h"

namespace {

TEST(SourceItemsTest, MediaFileTextRoundTripsUnchanged)
{
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemMediaFile item(owner, L"画像");
    ASSERT_EQ(owner.size(), 1u);
    EXPECT_EQ(item.typeCode, Effect::EffectItemType::MediaFile);
    EXPECT_EQ(item.toString(), "");
    for (const std::string text : {"%AppData%/a b.png", "*buffer", "シーン1", ""}) {
        item.fromString(text);
        EXPECT_EQ(item.toString(), text);
    }
    item.fromString("C:\\old\\path.avi");
    const std::unique_ptr<Effect::EffectItem> copy = item.clone();
    EXPECT_TRUE(copy->equals(item));
    EXPECT_EQ(copy->toString(), "C:\\old\\path.avi");
    EXPECT_EQ(owner.size(), 1u);

    Effect::EffectItemMediaFile other(owner, L"パターン画像");
    EXPECT_FALSE(other.equals(item));
    other.assign(item);
    EXPECT_EQ(other.toString(), "C:\\old\\path.avi");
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

    layer.fromString(layer.toString());
    layer.setValueAt(3.0, 0);
    Effect::EffectItemLayerObject read(owner, L"目標レイヤー", 0.0, 0.0, 1000.0, 1.0);
    read.fromString(layer.toString());
    EXPECT_EQ(read.getPointValue(0), 3.0f);
}

}  // namespace
