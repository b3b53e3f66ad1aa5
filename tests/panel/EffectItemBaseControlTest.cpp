#include "panel/property/EffectItemBaseControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MessageOf.h"
#include "PropertyRowFixture.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "panel/property/EffectItemControl.h"
#include "panel/property/EffectItemControlMaker.h"
#include "panel/property/EffectItemNumberControl.h"
#include "panel/property/EffectSetting.h"
#include "window/widget/SliderInputControl.h"
#include "window/WindowService.h"

#include <QImage>

namespace {

using PropertyRowTest::OtherEffect;
using PropertyRowTest::PropertyRowFixture;
using EffectItemBaseControlTest = PropertyRowFixture;
using PropertyRowTest::RowEffect;

// A row over one item class whose edits the test drives.
template <class Item>
class ProbeRow : public Component::EffectItemControl<Item> {
public:
    ProbeRow(Window::WindowControlList& rows, const std::shared_ptr<Effect::EffectBase>& effect,
             Effect::EffectItem& item)
        : Component::EffectItemControl<Item>(nullptr, rows, effect, item, 24)
    {
    }
    using Component::EffectItemControl<Item>::apply;
    using Component::EffectItemControl<Item>::beginGesture;
    using Component::EffectItemControl<Item>::applyInGesture;
    using Component::EffectItemControl<Item>::endGesture;
    using Component::EffectItemControl<Item>::findMatches;
};

// A row without an item, as group labels are.
class PlainRow : public Component::EffectItemBaseControl {
public:
    PlainRow(Window::WindowControlList& rows, const std::shared_ptr<Effect::EffectBase>& effect)
        : EffectItemBaseControl(nullptr, rows, effect, 24)
    {
    }
};

TEST(EffectItemRowLabel, TheNameAfterTheFirstDoubleColon)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* label;
    };
    const std::vector<Case> cases = {
        {L"反転", L"反転"},
        {L"色::反転", L"反転"},
        {L"色::反転::左右", L"反転::左右"},
        {L"::X", L"X"},
        {L"a:b", L"a:b"},
    };
    RowEffect effect;
    for (const Case& c : cases) {
        std::vector<Effect::EffectItem*> owner;
        Effect::EffectItemCheck item(owner, c.name, false, true);
        EXPECT_EQ(Component::EffectItemBaseControl::makeLabel(item, effect), c.label);
    }
}

TEST_F(EffectItemBaseControlTest, RowsShareALineByTheirHorizontalRanges)
{
    const auto effect = std::make_shared<RowEffect>();
    auto& left = keep(std::make_shared<PlainRow>(list(), effect));
    auto& right = keep(std::make_shared<PlainRow>(list(), effect));
    auto& whole = keep(std::make_shared<PlainRow>(list(), effect));
    left.setHorizontalRange(0.0f, 0.5f);
    right.setHorizontalRange(0.5f, 1.0f);
    // As the block lays rows out: stretched over the width, at the row's y.
    right.layoutY = 0;
    whole.layoutY = 24;
    left.layoutX = 7;
    list().updateRect();

    // The x range is [L + W x start, L + W x end) of the computed rectangle.
    const int width = kWidth - 7;
    EXPECT_EQ(left.fullRect.x, 7);
    EXPECT_EQ(left.fullRect.width, width / 2);
    EXPECT_EQ(right.fullRect.x, 0 + kWidth / 2);
    EXPECT_EQ(right.fullRect.width, kWidth - kWidth / 2);
    EXPECT_EQ(whole.fullRect.x, 0);
    EXPECT_EQ(whole.fullRect.width, kWidth);
    EXPECT_EQ(whole.fullRect.y, 24);
    EXPECT_EQ(whole.fullRect.height, 24);

    // The value area: inset by the margin at both ends and 2 at the bottom; a row that starts
    // after 0 has no left margin.
    const int margin = left.marginWidth;
    ASSERT_GT(margin, 0);
    EXPECT_EQ(left.valueArea->fullRect.x, 7 + margin);
    EXPECT_EQ(left.valueArea->fullRect.width, width / 2 - 2 * margin);
    EXPECT_EQ(left.valueArea->fullRect.height, 22);
    EXPECT_EQ(right.valueArea->fullRect.x, kWidth / 2);
    EXPECT_EQ(right.valueArea->fullRect.width, kWidth - kWidth / 2 - margin);
}

TEST_F(EffectItemBaseControlTest, BaseOperations)
{
    const auto effect = std::make_shared<RowEffect>();
    auto& row = keep(std::make_shared<PlainRow>(list(), effect));
    EXPECT_EQ(row.getItem(), nullptr);
    EXPECT_EQ(TestSupport::messageOf([&] { row.updateFile(L"/tmp/a.png"); }),
              "not implement.\n\n[Place]\nComponent::EffectItemBaseControl::updateFile()");
    // Nothing to show in the base.
    row.updateSection();
    row.updateValue();

    // Resting on the row without a hover callback tells nobody.
    row.onMouseHover();
    EXPECT_TRUE(effect->heard.empty());

    auto& typed = keep(std::make_shared<ProbeRow<Effect::EffectItemCheck>>(list(), effect, effect->check));
    EXPECT_EQ(typed.getItem(), &effect->check);
    EXPECT_EQ(typed.item, &effect->check);
    // An item of another class gives no typed item.
    auto& wrong = keep(std::make_shared<ProbeRow<Effect::EffectItemSelect>>(list(), effect, effect->check));
    EXPECT_EQ(wrong.item, nullptr);
    EXPECT_EQ(wrong.getItem(), nullptr);

    typed.enableHoverEvent();
    typed.onMouseHover();
    ASSERT_EQ(effect->heard.size(), 1u);
    EXPECT_EQ(effect->heard[0].kind, 100);
    EXPECT_EQ(effect->heard[0].item, &effect->check);
    EXPECT_EQ(effect->heard[0].effect, nullptr);
    EXPECT_EQ(effect->heard[0].object, nullptr);
}

TEST_F(EffectItemBaseControlTest, AClickableRowShowsTheHoverColourOnlyWhileHovered)
{
    const auto effect = std::make_shared<RowEffect>();
    auto& row = keep(std::make_shared<PlainRow>(list(), effect));
    row.layoutY = 10;
    list().updateRect();
    const int x = 20;
    const int y = 12;

    // Without a click callback the row paints only its children: the underlay stays.
    row.hovered = 1;
    EXPECT_EQ(paintAndGrab(row).pixel(x, y), kUnderlay);

    int clicks = 0;
    row.clickCallback = [&clicks] { ++clicks; };
    EXPECT_EQ(QColor(paintAndGrab(row).pixel(x, y)), style("GroupingHover"));
    row.hovered = 0;
    EXPECT_EQ(paintAndGrab(row).pixel(x, y), kUnderlay);

    // Through the dispatcher: entering paints the hover colour, leaving the block colour.
    move(x, y);
    EXPECT_EQ(QColor(grab().pixel(x, y)), style("GroupingHover"));
    move(x, 200);
    EXPECT_EQ(QColor(grab().pixel(x, y)), style("Grouping"));
    click(x, y);
    EXPECT_EQ(clicks, 1);
}

class ApplyRoad : public PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        a = std::make_shared<RowEffect>();
        b = std::make_shared<RowEffect>();
        c = std::make_shared<OtherEffect>();
        d = std::make_shared<RowEffect>(L"反転");
        // Two whose checks differ in letter case only.
        caseless = std::make_shared<RowEffect>(L"Flip");
        caseTarget = std::make_shared<RowEffect>(L"flip");
        objectA = addObject(0, 29, {std::make_shared<RowEffect>(), a});
        objectB = addObject(1, 29, {std::make_shared<RowEffect>(), b});
        // A different effect type at the position.
        objectC = addObject(2, 29, {std::make_shared<RowEffect>(), c});
        // The same effect at another position only.
        objectE = addObject(3, 29, {d});
        target(objectA);
    }

    std::shared_ptr<RowEffect> a, b, d, caseless, caseTarget;
    std::shared_ptr<OtherEffect> c;
    std::shared_ptr<Edit::Object> objectA, objectB, objectC, objectE;
};

TEST_F(ApplyRoad, OneObjectWritesAndRecordsOnlyTheOwningEffect)
{
    auto& row = keep(std::make_shared<ProbeRow<Effect::EffectItemCheck>>(list(), a, a->check));
    row.apply([](Effect::EffectItemCheck& item, Edit::Object*) { Component::ItemStore::storeCheck(item, true); });
    EXPECT_TRUE(a->check.value);
    EXPECT_FALSE(b->check.value);
    ASSERT_EQ(undoSteps(), 1u);
    EXPECT_EQ(scene().undoHistory.steps.front().size(), 1u);
    EXPECT_FALSE(undo().isGroupOpen());
    // A check item asks for no notification.
    EXPECT_TRUE(a->heard.empty());
}

TEST_F(ApplyRoad, SelectedObjectsWithTheSameEffectAtThePositionFollowInOneStep)
{
    select({objectA, objectB, objectC, objectE});
    auto& row = keep(std::make_shared<ProbeRow<Effect::EffectItemNumber>>(list(), a, a->x));
    std::vector<const Edit::Object*> written;
    row.apply([&written](Effect::EffectItemNumber& item, Edit::Object* object) {
        written.push_back(object);
        item.setValueAt(12.5, 0);
    });
    // The target first, then B; C has another effect there, E the same one elsewhere.
    const std::vector<const Edit::Object*> expected = {objectA.get(), objectB.get()};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(a->x.points[0], 125);
    EXPECT_EQ(b->x.points[0], 125);
    EXPECT_EQ(c->x.points[0], 0);
    EXPECT_EQ(d->x.points[0], 0);

    // Only the owning effect heard it, once, with the transaction's object.
    ASSERT_EQ(a->heard.size(), 1u);
    EXPECT_EQ(a->heard[0].kind, 1);
    EXPECT_EQ(a->heard[0].item, &a->x);
    EXPECT_EQ(a->heard[0].effect, a.get());
    EXPECT_EQ(a->heard[0].object, objectA.get());
    EXPECT_TRUE(b->heard.empty());

    ASSERT_EQ(undoSteps(), 1u);
    EXPECT_EQ(scene().undoHistory.steps.front().size(), 2u);
    undo().undo();
    EXPECT_EQ(a->x.points[0], 0);
    EXPECT_EQ(b->x.points[0], 0);
}

TEST_F(ApplyRoad, AnItemWithoutTheNotifyFlagIsWrittenSilently)
{
    select({objectA, objectB});
    auto& row = keep(std::make_shared<ProbeRow<Effect::EffectItemNumber>>(list(), a, a->y));
    row.apply([](Effect::EffectItemNumber& item, Edit::Object*) { item.setValueAt(3, 0); });
    EXPECT_EQ(b->y.points[0], 30);
    EXPECT_TRUE(a->heard.empty());
}

TEST_F(ApplyRoad, ACandidateWhoseNameDiffersInLetterCaseIsNotWritten)
{
    const auto objectF = addObject(4, 29, {std::make_shared<RowEffect>(), caseTarget});
    const auto objectG = addObject(5, 29, {std::make_shared<RowEffect>(), caseless});
    target(objectF);
    select({objectF, objectG});
    auto& row =
        keep(std::make_shared<ProbeRow<Effect::EffectItemCheck>>(list(), caseTarget, caseTarget->check));
    EXPECT_TRUE(row.findMatches().empty());
    row.apply([](Effect::EffectItemCheck& item, Edit::Object*) { item.value = true; });
    EXPECT_TRUE(caseTarget->check.value);
    EXPECT_FALSE(caseless->check.value);
}

TEST_F(ApplyRoad, ValidatedStoresFallBackToTheFirstListValue)
{
    select({objectA, objectB});
    auto& row = keep(std::make_shared<ProbeRow<Effect::EffectItemSelect>>(list(), a, a->kind));
    struct Case {
        std::int32_t chosen;
        std::int32_t stored;
    };
    for (const Case& c : std::vector<Case>{{5, 5}, {7, 2}, {-1, 2}, {9, 9}}) {
        row.apply([&c](Effect::EffectItemSelect& item, Edit::Object*) {
            Component::ItemStore::storeSelect(item, c.chosen);
        });
        EXPECT_EQ(a->kind.value, c.stored) << c.chosen;
        EXPECT_EQ(b->kind.value, c.stored) << c.chosen;
    }
    // -1 stored what 7 did: no step for it.
    EXPECT_EQ(undoSteps(), 3u);
}

TEST_F(ApplyRoad, AGestureOfManyChangesIsOneUndoStep)
{
    select({objectA, objectB});
    a->x.setValueAt(10, 0);
    b->x.setValueAt(10, 0);
    auto& row = keep(std::make_shared<ProbeRow<Effect::EffectItemNumber>>(list(), a, a->x));
    row.beginGesture();
    for (int value = 11; value <= 50; ++value) {
        row.applyInGesture([value](Effect::EffectItemNumber& item, Edit::Object*) { item.setValueAt(value, 0); });
        EXPECT_EQ(undoSteps(), 0u);
    }
    row.endGesture();
    EXPECT_EQ(a->x.points[0], 500);
    EXPECT_EQ(b->x.points[0], 500);
    ASSERT_EQ(undoSteps(), 1u);
    undo().undo();
    EXPECT_EQ(a->x.points[0], 100);
    EXPECT_EQ(b->x.points[0], 100);

    // A gesture that changes nothing leaves no step.
    row.beginGesture();
    row.endGesture();
    EXPECT_EQ(undoSteps(), 1u);
}

// Rows of a real block, in the panel docked over the whole window: the block paints a clickable
// row's hover colour where the row is, and only there; the number rows' sliders share one Tab group.
TEST_F(EffectItemBaseControlTest, InARealBlockTheBlockPaintsTheHoverAndSlidersShareATabGroup)
{
    Component::SettingComponent& settings = panel();
    settings.left = 0.0f;
    settings.top = 0.0f;
    settings.right = 1.0f;
    settings.bottom = 1.0f;
    settings.area = Window::AreaCentre;
    settings.hide = 0;
    service().layoutWidth = kWidth + Window::WindowService::separatorSize() - 2;
    service().layoutHeight = kHeight + Window::WindowService::separatorSize();
    service().relayout(true);
    settings.updateRect(true);
    // The rows the block builds are the maker's, as the program wires it.
    System::ScopedHooks<Effect::EffectHooks> hooks(Effect::effectHooks());
    hooks->makeItemControl = &Component::EffectItemControlMaker::make;
    const auto effect = std::make_shared<RowEffect>();
    settings.setTarget(addObject(0, 29, {effect}));
    ASSERT_FALSE(settings.getBlocks().empty());
    Component::EffectSetting& block = *settings.getBlocks().front();
    Component::EffectItemBaseControl* row = block.findItemControl(&effect->x);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->block, &block);
    ASSERT_GT(row->fullRect.height, 0);
    // The margin left of the name button shows the row's own background.
    const int x = row->fullRect.x + 1;
    const int y = row->fullRect.y + row->fullRect.height / 2;
    int clicks = 0;
    row->clickCallback = [&clicks] { ++clicks; };
    row->hovered = 1;
    EXPECT_EQ(QColor(paintAndGrab(*row).pixel(x, y)), style("GroupingHover"));
    // Just above and below the row the underlay stays.
    EXPECT_EQ(paintAndGrab(*row).pixel(x, row->fullRect.y - 1), kUnderlay);
    EXPECT_EQ(paintAndGrab(*row).pixel(x, row->fullRect.y + row->fullRect.height), kUnderlay);
    row->hovered = 0;
    row->onMouseLeave();
    EXPECT_EQ(QColor(grab().pixel(x, y)), style("Grouping"));

    // The sliders of the block's number rows share one Tab group.
    auto* xRow = dynamic_cast<Component::EffectItemNumberControl*>(row);
    auto* yRow = dynamic_cast<Component::EffectItemNumberControl*>(block.findItemControl(&effect->y));
    ASSERT_NE(xRow, nullptr);
    ASSERT_NE(yRow, nullptr);
    ASSERT_NE(xRow->startSlider->edit->focusGroup, nullptr);
    EXPECT_EQ(xRow->startSlider->edit->focusGroup, yRow->startSlider->edit->focusGroup);
    EXPECT_EQ(xRow->endSlider->edit->focusGroup, yRow->startSlider->edit->focusGroup);
}

}  // namespace
