/*
 * Tests the rows for whole numbers and layer ranges from creation to undo. make asks the item for
 * its row through the makeItemControl hook, and drag then plays a slider gesture as begin, values
 * and end. Each value reaches the effect at once, while the whole gesture becomes one undo step
 * for the target alone. For a layer range the layer's stored control ranges must follow too, both
 * after the drag and after undo.
 */
#include "panel/property/EffectItemIntegerControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "PropertyRowFixture.h"
#include "core/EventService.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemLayerRange.h"
#include "panel/property/EffectItemControlMaker.h"
#include "panel/property/EffectItemLayerRangeControl.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "window/widget/SliderInputControl.h"
#include "window/widget/TextControl.h"

namespace {

using PropertyRowTest::PropertyRowFixture;

// A control effect with a whole number, a layer range and two integers without rows.
class CountEffect : public PropertyRowTest::HeardEffect<CountEffect> {
public:
    CountEffect() : HeardEffect(L"テスト整数", Effect::EffectKind::Control, Effect::EffectMedia::Video)
    {
        // Asks for change notices, so that the empty heard lists below show the drag itself sends
        // none.
        count.notifyChange = true;
    }
    Effect::EffectItemLayerRange& getLayerRange() override { return layers; }

    Effect::EffectItemInteger count{items, L"個数", 3, -10, 100, true, Effect::EffectItemType::Integer, L"自動"};
    Effect::EffectItemInteger plain{items, L"分割", 1, 1, 8, true};
    Effect::EffectItemLayerRange layers{items, L"対象レイヤー数", 0, 0, 1000, true};
    Effect::EffectItemInteger hidden{items, L"内部", 0, 0, 9, false};
    Effect::EffectItemInteger kept{items, L"保持", 0, 0, 9, true, Effect::EffectItemType::HiddenInteger};
};

class EffectItemIntegerControlTest : public PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        effect = std::make_shared<CountEffect>();
        other = std::make_shared<CountEffect>();
        object = addObject(0, 29, {effect});
        otherObject = addObject(1, 29, {other});
        // The object is made a control object and its layer marked dirty before the list is
        // updated, so that layer 0 has one control range when a test starts.
        object->effects.controlObject = true;
        scene().layers.findEntry(0)->rangesDirty = true;
        scene().layers.updateLayerObjectList();
        target(object);
        // Lets createControl build rows; the hooks member restores the table when the fixture is
        // destroyed.
        hooks->makeItemControl = &Component::EffectItemControlMaker::make;
    }

    template <class Row>
    Row& make(Effect::EffectItem& item)
    {
        auto made = item.createControl(nullptr, list(), effect);
        auto* row = dynamic_cast<Row*>(made.get());
        EXPECT_NE(row, nullptr);
        rows.push_back(made);
        list().updateRect();
        return *row;
    }

    // One drag of the slider through the values, as the widget reports it.
    static void drag(Component::EffectItemIntegerControl& row, const std::vector<double>& values)
    {
        row.slider.beginGesture();
        for (const double value : values) {
            // The slider counts in whole steps, so a value is scaled by stepsPerUnit before it is
            // passed: with 10 steps to a unit, 4 would be sent as 40.
            row.slider.changeValue(std::int64_t(value * row.slider.stepsPerUnit));
        }
        row.slider.endGesture();
    }

    std::shared_ptr<CountEffect> effect;
    std::shared_ptr<CountEffect> other;
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Edit::Object> otherObject;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
};

TEST(EffectItemIntegerRounding, HalvesGoAwayFromZero)
{
    struct Row {
        double value;
        std::int32_t stored;
    };
    // Adding a half and rounding down would turn -2.5 into -2; the expected -3 shows that the sign
    // is taken into account.
    const Row rows[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-0.5, -1}, {0.49, 0}, {7.0, 7}, {-7.6, -8}};
    for (const auto& row : rows) {
        EXPECT_EQ(Component::EffectItemIntegerControl::roundValue(row.value), row.stored) << row.value;
    }
}

TEST_F(EffectItemIntegerControlTest, TheItemsMakeTheirRows)
{
    auto& count = make<Component::EffectItemIntegerControl>(effect->count);
    // make accepts any class derived from the integer row, so this makes sure that a plain integer
    // does not get the layer range row.
    EXPECT_EQ(dynamic_cast<Component::EffectItemLayerRangeControl*>(&count), nullptr);
    make<Component::EffectItemLayerRangeControl>(effect->layers);
    // No row without the show flag or for type code 200.
    EXPECT_EQ(effect->hidden.createControl(nullptr, list(), effect), nullptr);
    EXPECT_EQ(effect->kept.createControl(nullptr, list(), effect), nullptr);
}

TEST_F(EffectItemIntegerControlTest, TheSliderShowsTheItem)
{
    auto& count = make<Component::EffectItemIntegerControl>(effect->count);
    EXPECT_EQ(count.label.text, L"個数");
    EXPECT_EQ(count.slider.getValue(), 3.0);
    EXPECT_EQ(count.slider.valueText, L"3");
    EXPECT_EQ(count.slider.minimum, -10);
    EXPECT_EQ(count.slider.maximum, 100);
    EXPECT_EQ(count.slider.defaultValue, 3);
    // Typed expressions are evaluated and their characters only accepted.
    EXPECT_TRUE(count.slider.expressionInput);
    ASSERT_NE(count.slider.edit->filter, nullptr);
    // Compared as a wstring, since comparing the two pointers would not compare the text.
    EXPECT_EQ(std::wstring(count.slider.edit->filter), L"[0-9+-.*/%^()]");
    // The item's zero text at 0.
    EXPECT_EQ(count.slider.zeroText, L"自動");
    // Changing the item does not touch the row by itself; updateValue brings the slider in line.
    // At 0 valueText is empty and zeroText stands in for it.
    effect->count.value = 0;
    count.updateValue();
    EXPECT_EQ(count.slider.getValue(), 0.0);
    EXPECT_TRUE(count.slider.valueText.empty());
    // Without one, 0 is a number.
    auto& plain = make<Component::EffectItemIntegerControl>(effect->plain);
    EXPECT_TRUE(plain.slider.zeroText.empty());

    auto& layers = make<Component::EffectItemLayerRangeControl>(effect->layers);
    EXPECT_EQ(layers.slider.zeroText, L"---");
    // The range starts at 0, so it opens with the zero text and no number.
    EXPECT_TRUE(layers.slider.valueText.empty());
    EXPECT_FALSE(layers.slider.expressionInput);
    EXPECT_EQ(layers.slider.edit->filter, nullptr);
    effect->layers.value = 5;
    layers.updateValue();
    EXPECT_EQ(layers.slider.valueText, L"5");
}

TEST_F(EffectItemIntegerControlTest, ADragIsOneUndoStepOfTheTargetOnly)
{
    // other is selected as well, so a change passed on to the selection would be seen.
    select({object, otherObject});
    auto& count = make<Component::EffectItemIntegerControl>(effect->count);
    const auto editsBefore = Edit::editCounter.load();
    std::vector<std::int32_t> seen;
    auto& events = *System::Singleton<Event::EventService>::getInstance();
    // Notes the stored value each time a change is announced, which shows that it is written
    // before listeners are called. It has to be unsubscribed before seen goes out of scope.
    events.objectChangedListeners.subscribe(this, [this, &seen](const std::shared_ptr<Edit::Object>&) {
        seen.push_back(effect->count.value);
    });
    drag(count, {4, 5, 6, 7, 8, 9});
    events.objectChangedListeners.unsubscribe(this);
    EXPECT_EQ(effect->count.value, 9);
    // Every value was in the project while dragging.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Edit::editCounter.load() - editsBefore, 6u);
    // Neither propagated nor told.
    EXPECT_EQ(other->count.value, 3);
    EXPECT_TRUE(effect->heard.empty());
    ASSERT_EQ(undoSteps(), 1u);
    EXPECT_FALSE(undo().isGroupOpen());
    undo().undo();
    EXPECT_EQ(effect->count.value, 3);
    undo().redo();
    EXPECT_EQ(effect->count.value, 9);
    // A gesture that ends where it began leaves no step.
    drag(count, {});
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(EffectItemIntegerControlTest, TheLayerRangeIsRecordedAsTheObjectsAndItsLayerRebuilt)
{
    auto& layers = make<Component::EffectItemLayerRangeControl>(effect->layers);
    // Held by reference, so the checks after the drag and the undo read the current ranges. A
    // value of 0 in the item is stored as AllLayers.
    auto& entry = scene().layers.getEntry(0);
    ASSERT_EQ(entry.controlRanges.size(), 1u);
    EXPECT_EQ(entry.controlRanges[0].layerCount, Edit::LayerObjectManager::AllLayers);
    drag(layers, {2, 5});
    EXPECT_EQ(effect->layers.value, 5);
    // The layer's index was rebuilt when the transaction closed.
    ASSERT_EQ(entry.controlRanges.size(), 1u);
    EXPECT_EQ(entry.controlRanges[0].layerCount, 5);
    EXPECT_TRUE(effect->heard.empty());
    ASSERT_EQ(undoSteps(), 1u);
    // The step holds the object's layer range, not the effect.
    const auto& step = scene().undoHistory.steps.front();
    EXPECT_EQ(step.size(), 1u);
    undo().undo();
    EXPECT_EQ(effect->layers.value, 0);
    // Undo brings the layer's ranges back too, so the count of 5 does not linger.
    EXPECT_EQ(entry.controlRanges[0].layerCount, Edit::LayerObjectManager::AllLayers);
}

}  // namespace
