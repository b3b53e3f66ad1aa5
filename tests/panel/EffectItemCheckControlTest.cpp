/*
 * Simulated clicks on the check, per-section check, half-width check button and push button rows
 * are followed through to the item values, the button states and the undo history. Three objects
 * carry one effect each; the rows are built over the first effect, whose object is the target, and
 * a test selects further objects to see whether an edit spreads to them. Click points come from
 * computed rectangles, so a row has to be laid out before it is clicked. Values assigned directly
 * to an item bypass the row, which shows them only after it is told to refresh.
 */
#include "panel/property/EffectItemCheckControl.h"

#include <gtest/gtest.h>

#include <memory>

#include "PropertyRowFixture.h"
#include "effect/item/EffectItemButton.h"
#include "effect/item/EffectItemCheckButton.h"
#include "effect/item/EffectItemCheckSection.h"
#include "panel/property/EffectItemButtonControl.h"
#include "panel/property/EffectItemCheckButtonControl.h"
#include "panel/property/EffectItemCheckSectionControl.h"
#include "window/widget/CheckButtonControl.h"
#include "window/widget/CheckTextButtonControl.h"
#include "window/widget/TextButtonControl.h"
#include "window/widget/TextControl.h"

namespace {

using PropertyRowTest::PropertyRowFixture;

class CheckEffect : public Effect::EffectBase {
public:
    CheckEffect() : EffectBase(L"テストチェック", Effect::EffectKind::Filter, Effect::EffectMedia::Video)
    {
        // Gives the per-section item three bits, which the section test relies on when it indexes
        // values[2].
        sections.setSectionCount(3);
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<CheckEffect>(); }

    Effect::EffectItemCheck check{items, L"反転", false, true};
    Effect::EffectItemCheckButton left{items, L"左", false, 0.0f, 0.5f};
    Effect::EffectItemCheckButton right{items, L"右", false, 0.5f, 1.0f};
    Effect::EffectItemCheckSection sections{items, L"区間ごと", false};
    Effect::EffectItemButton silent{items, L"何もしない", {}, 0.0f, 1.0f};
    // The callback captures this, so an effect made by create() counts its own clicks and not
    // those of the effect it came from.
    Effect::EffectItemButton counting{items, L"数える", [this] { ++clicks; }, 0.0f, 1.0f};
    int clicks = 0;
};

class CheckRows : public PropertyRowFixture {
public:
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        for (auto& effect : effects) {
            effect = std::make_shared<CheckEffect>();
        }
        for (std::size_t i = 0; i < 3; ++i) {
            objects[i] = addObject(static_cast<std::int32_t>(i), 59, {effects[i]});
        }
        target(objects[0]);
    }
    // Builds a row over effects[0] whatever item is passed, so the item must belong to that
    // effect. The rectangles are recomputed after layoutY is set, because centre() reads them.
    // With rows 24 high, y = 24 puts a row directly below one at 0.
    template <class Row>
    Row& row(Effect::EffectItem& item, std::int32_t y = 0)
    {
        auto& made = keep(std::make_shared<Row>(nullptr, list(), effects[0], item, 24));
        made.layoutY = y;
        list().updateRect();
        return made;
    }
    static QPoint centre(const Window::WindowControl& control)
    {
        return {control.fullRect.x + control.fullRect.width / 2, control.fullRect.y + control.fullRect.height / 2};
    }

    std::shared_ptr<CheckEffect> effects[3];
    std::shared_ptr<Edit::Object> objects[3];
};

TEST_F(CheckRows, AClickOnTheLabelTogglesTheCheckAsOneUndoStep)
{
    auto& check = row<Component::EffectItemCheckControl>(effects[0]->check);
    EXPECT_EQ(check.label->text, L"反転");
    const QPoint label = centre(*check.label);
    click(label.x(), label.y());
    EXPECT_TRUE(effects[0]->check.value);
    EXPECT_TRUE(check.button->checkState);
    EXPECT_EQ(undoSteps(), 1u);
    // The box itself toggles back.
    const QPoint box = centre(*check.button);
    click(box.x(), box.y());
    EXPECT_FALSE(effects[0]->check.value);
    EXPECT_EQ(undoSteps(), 2u);
    // Only the second click is taken back, so the value returns to true, the state the first click
    // left.
    undo().undo();
    EXPECT_TRUE(effects[0]->check.value);
    // The value changed elsewhere shows after updateValue.
    check.updateValue();
    EXPECT_TRUE(check.button->checkState);
}

TEST_F(CheckRows, ThreeSelectedObjectsToggleAndRestoreInOneStep)
{
    // The three objects hold the same effect at the same position, so a click on the row of the
    // first one reaches all three.
    select({objects[0], objects[1], objects[2]});
    auto& check = row<Component::EffectItemCheckControl>(effects[0]->check);
    const QPoint label = centre(*check.label);
    click(label.x(), label.y());
    for (const auto& effect : effects) {
        EXPECT_TRUE(effect->check.value);
    }
    ASSERT_EQ(undoSteps(), 1u);
    undo().undo();
    for (const auto& effect : effects) {
        EXPECT_FALSE(effect->check.value);
    }
}

TEST_F(CheckRows, ThePerSectionRowEditsTheCurrentSectionsBitOnTheTargetOnly)
{
    select({objects[0], objects[1]});
    // Three bits, the cursor in section 5: the last bit.
    target(objects[0], 5);
    auto& sections = row<Component::EffectItemCheckSectionControl>(effects[0]->sections);
    EXPECT_EQ(sections.bitCount, 3);
    EXPECT_EQ(sections.shownIndex, 2);
    // This write goes past the row, so the button shows the new bit only after updateValue. The
    // click below then inverts it from true to false.
    effects[0]->sections.values[2] = true;
    sections.updateValue();
    EXPECT_TRUE(sections.button->checkState);
    const QPoint label = centre(*sections.label);
    click(label.x(), label.y());
    EXPECT_EQ(effects[0]->sections.values, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(effects[1]->sections.values, (std::vector<bool>{false, false, false}));
    click(label.x(), label.y());
    EXPECT_EQ(effects[0]->sections.values, (std::vector<bool>{false, false, true}));
    // The other selected object keeps its bits: nothing is propagated.
    effects[1]->sections.values = {false, true, false};
    click(label.x(), label.y());
    EXPECT_EQ(effects[1]->sections.values, (std::vector<bool>{false, true, false}));
    // Three clicks made three steps; the direct assignments to values recorded none.
    EXPECT_EQ(undoSteps(), 3u);

    // The cursor moves to section 1: the row shows bit 1.
    effects[0]->sections.values = {false, true, false};
    // Moving the target's section does not by itself change the row in this test: updateSection
    // follows to pick up the new index.
    target(objects[0], 1);
    sections.updateSection();
    EXPECT_EQ(sections.shownIndex, 1);
    EXPECT_TRUE(sections.button->checkState);
    EXPECT_EQ(Component::EffectItemCheckSectionControl::shownBitIndex(3, 0), 0);
    // With no bits there is nothing to show and the index is -1. Otherwise it is the section, held
    // to the last bit, as section 5 of three bits gave 2 above.
    EXPECT_EQ(Component::EffectItemCheckSectionControl::shownBitIndex(0, 4), -1);
}

TEST_F(CheckRows, TwoHalfWidthCheckButtonsShareOneLine)
{
    // Both buttons get the same y and share the line through the ranges 0 to 0.5 and 0.5 to 1
    // given to their items.
    auto& left = row<Component::EffectItemCheckButtonControl>(effects[0]->left, 0);
    auto& right = row<Component::EffectItemCheckButtonControl>(effects[0]->right, 0);
    auto& whole = row<Component::EffectItemCheckControl>(effects[0]->check, 24);
    EXPECT_EQ(left.fullRect.x, 0);
    EXPECT_EQ(left.fullRect.width, kWidth / 2);
    EXPECT_EQ(right.fullRect.x, kWidth / 2);
    // Checks the right edge and not the width, since an odd width leaves the halves unequal: 301
    // would give 150 on the left and 151 on the right, with no gap.
    EXPECT_EQ(right.fullRect.x + right.fullRect.width, kWidth);
    EXPECT_EQ(left.fullRect.y, right.fullRect.y);
    EXPECT_EQ(whole.fullRect.width, kWidth);
    EXPECT_EQ(left.button->text, L"左");
    // Each button toggles its own item.
    const QPoint r = centre(*right.button);
    click(r.x(), r.y());
    EXPECT_TRUE(effects[0]->right.value);
    EXPECT_FALSE(effects[0]->left.value);
    EXPECT_TRUE(right.button->checkState);
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(CheckRows, APushButtonRunsTheEffectsCallbackOnlyWhenItHasOne)
{
    auto& silent = row<Component::EffectItemButtonControl>(effects[0]->silent, 0);
    auto& counting = row<Component::EffectItemButtonControl>(effects[0]->counting, 24);
    EXPECT_EQ(silent.button->text, L"何もしない");
    const QPoint s = centre(*silent.button);
    click(s.x(), s.y());
    EXPECT_EQ(effects[0]->clicks, 0);
    // Neither push button edits an item value, so the history stays empty whether or not a
    // callback ran.
    EXPECT_EQ(undoSteps(), 0u);
    const QPoint c = centre(*counting.button);
    click(c.x(), c.y());
    EXPECT_EQ(effects[0]->clicks, 1);
    EXPECT_EQ(undoSteps(), 0u);
}

}  // namespace
