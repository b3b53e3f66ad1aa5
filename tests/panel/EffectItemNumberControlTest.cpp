/*
 * Checks the property row that edits a numeric effect item through one or two sliders. The first
 * two tests call the static view rules and the item's rounding directly, with no row or window.
 * The others build a row on the fixture's panel, send it mouse, key or dialog input or a direct
 * update call, and read the result from the item's integer points, the sliders and the undo
 * history. Points are stored as whole steps of 0.1, so a point of 300 shows as 30.0. Target and
 * view mode are set before the row is built, so that it shows them from the start.
 */
#include "panel/property/EffectItemNumberControl.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "PropertyRowFixture.h"
#include "core/ScopedHooks.h"
#include "effect/movement/MovementBase.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "window/WindowHooks.h"
#include "window/widget/SliderInputControl.h"
#include "window/widget/TextIconButtonControl.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

namespace {

using Component::EffectItemNumberControl;
using PropertyRowTest::RowEffect;
using EffectItemNumberControlTest = PropertyRowTest::PropertyRowFixture;

TEST(EffectItemNumberRows, SlidersAndDisplayIndexFollowTheSectionViewMode)
{
    // two and index are the expected answers. With mode 2, 4 points and section 5, the index is
    // held at 4 - 2 = 2, which leaves point 3 for the second slider.
    struct Case {
        std::int32_t mode, points, section;
        bool two;
        std::int32_t index;
    };
    const std::vector<Case> cases = {
        // Mode 1: a section's two ends only for a track of exactly two points.
        {1, 2, 0, true, 0},
        {1, 3, 1, false, 1},
        {1, 3, 7, false, 2},
        // Mode 2: whenever there are two points; the last section starts at point N - 2.
        {2, 4, 2, true, 2},
        {2, 4, 5, true, 2},
        {2, 2, 1, true, 0},
        {2, 1, 3, false, 0},
        // Mode 0 and anything else: one slider on the point.
        {0, 3, 5, false, 2},
        {0, 2, 0, false, 0},
        {7, 5, 3, false, 3},
        {0, 1, 4, false, 0},
        // A section index below 0 stays: nothing asks for more.
        {2, 3, -1, true, -1},
    };
    for (const Case& c : cases) {
        // The number of sliders depends on the mode and the point count alone; the section appears
        // here just to identify a failing case.
        EXPECT_EQ(EffectItemNumberControl::showsTwoSliders(c.mode, c.points), c.two)
            << c.mode << " " << c.points << " " << c.section;
        EXPECT_EQ(EffectItemNumberControl::getDisplayIndex(c.mode, c.points, c.section), c.index)
            << c.mode << " " << c.points << " " << c.section;
    }
}

TEST(EffectItemNumberRows, SetValueAtRoundsHalfAwayFromZeroAndClamps)
{
    // The item is constructed with this list, so the list is declared first and outlives it.
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemNumber item(owner, L"X", 0.0, -100.0, 100.0, 0.1);
    // The points must exist beforehand: setValueAt writes into the vector but does not grow it, as
    // the case with index 3 shows.
    item.points = {0, 0, 0};
    struct Case {
        double value;
        std::int32_t index;
        std::vector<std::int32_t> points;
    };
    // One item runs through the cases in order, so each expected vector also carries the earlier
    // results. With a step of 0.1, 12.34 is 123.4 steps and rounds to 123, -0.05 is half a step
    // and goes to -1, and 5000.0 is held at 100.0, which is 1000 steps.
    const std::vector<Case> cases = {
        {12.34, 0, {123, 0, 0}},
        {0.05, 1, {123, 1, 0}},
        {-0.05, 1, {123, -1, 0}},
        {5000.0, 2, {123, -1, 1000}},
        {-250.0, 2, {123, -1, -1000}},
        // Outside the points nothing is written.
        {5.0, 3, {123, -1, -1000}},
        {5.0, -1, {123, -1, -1000}},
    };
    for (const Case& c : cases) {
        item.setValueAt(c.value, c.index);
        EXPECT_EQ(item.points, c.points) << c.value << " at " << c.index;
    }
}

class NumberRow : public EffectItemNumberControlTest {
public:
    // The local pointer ends with this call, so the returned reference relies on keep holding the
    // row.
    EffectItemNumberControl& makeRow(const std::shared_ptr<RowEffect>& effect, Effect::EffectItemNumber& item)
    {
        auto row = std::make_shared<EffectItemNumberControl>(nullptr, list(), effect, item, 24);
        row->layoutY = 20;
        return keep(row);
    }
    // The middle of the slider's drag surface in window pixels.
    static QPoint surfaceOf(const Control::SliderInputControl& slider)
    {
        const auto& r = slider.surface->fullRect;
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // sendEvent delivers synchronously and takes no ownership, so both events can live on the
    // stack and their effect can be checked as soon as this returns.
    void type(int qtKey, const QString& text)
    {
        QWidget* widget = service().getMainWindow()->widget();
        QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &up);
    }
};

// The track has 4 points and the target section is 2, so the sliders show points 2 and 3: 300 and
// 400 steps of 0.1, or 30.0 and 40.0.
TEST_F(NumberRow, ShowsThePointsOfTheSectionUnderTheCursor)
{
    const auto effect = std::make_shared<RowEffect>();
    effect->x.points = {100, 200, 300, 400};
    const auto object = addObject(0, 99, {effect});
    // Two inner boundaries cut the object into three sections, whose ends are the four points.
    object->frame.sectionOffsets = {30, 60};
    target(object, 2);
    panel().sectionViewMode = 2;
    auto& row = makeRow(effect, effect->x);
    EXPECT_EQ(row.pointCount, 4);
    EXPECT_EQ(row.displayIndex, 2);
    EXPECT_DOUBLE_EQ(row.startSlider->getValue(), 30.0);
    EXPECT_DOUBLE_EQ(row.endSlider->getValue(), 40.0);
    EXPECT_TRUE(row.endSlider->visible);
    // Two sliders share what the name column leaves, the end one at the right edge.
    const int free = kWidth - 3 * row.marginWidth - row.headerWidth;
    // Integer division drops an odd pixel: with 201 pixels free, each slider gets 201 / 2 - 1 =
    // 99.
    EXPECT_EQ(row.startSlider->fullRect.width, free / 2 - 1);
    EXPECT_EQ(row.endSlider->fullRect.width, free / 2 - 1);
    EXPECT_EQ(row.endSlider->fullRect.x + row.endSlider->fullRect.width,
              row.valueArea->fullRect.x + row.valueArea->fullRect.width);
    EXPECT_EQ(row.startSlider->fullRect.x, row.valueArea->fullRect.x + row.headerWidth + row.marginWidth);
    EXPECT_EQ(row.nameButton->text, L"X");

    // The panel's section moves: a section past the last shows the last.
    panel().currentSectionIndex = 5;
    // updateSection makes the row work out its index again from the panel. Section 5 is held at 4
    // - 2 = 2, so the index is the same as before.
    row.updateSection();
    EXPECT_EQ(row.displayIndex, 2);
    panel().currentSectionIndex = 0;
    row.updateSection();
    EXPECT_DOUBLE_EQ(row.startSlider->getValue(), 10.0);
    EXPECT_DOUBLE_EQ(row.endSlider->getValue(), 20.0);

    // A change elsewhere shows on updateValue.
    effect->x.points[0] = -55;
    // Section 0 is still shown, so the start slider re-reads point 0, and -55 steps of 0.1 give
    // -5.5.
    row.updateValue();
    EXPECT_DOUBLE_EQ(row.startSlider->getValue(), -5.5);
}

// Mode 1 needs exactly two points for a pair of sliders. With three, the single slider shows point
// 1, 200 steps or 20.0, and extends to the right edge where the end slider would otherwise be.
TEST_F(NumberRow, OneSliderOnThePointInModeOne)
{
    const auto effect = std::make_shared<RowEffect>();
    effect->x.points = {100, 200, 300};
    target(addObject(0, 99, {effect}), 1);
    panel().sectionViewMode = 1;
    auto& row = makeRow(effect, effect->x);
    EXPECT_FALSE(row.endSlider->visible);
    EXPECT_DOUBLE_EQ(row.startSlider->getValue(), 20.0);
    EXPECT_EQ(row.startSlider->fullRect.x + row.startSlider->fullRect.width,
              row.valueArea->fullRect.x + row.valueArea->fullRect.width);
}

// Just b matches the dragged item in both movement and point count, so it alone should follow.
// moved differs by its movement, longer by its third point.
TEST_F(NumberRow, ASliderGestureIsOneUndoStepOnTracksThatMoveAlike)
{
    const auto a = std::make_shared<RowEffect>();
    const auto b = std::make_shared<RowEffect>();
    const auto moved = std::make_shared<RowEffect>();
    const auto longer = std::make_shared<RowEffect>();
    Effect::MovementBase linear(L"テスト直線", -1, 0, 0, 0, 1, 1, 0);
    moved->x.movement = &linear;
    for (const auto& effect : {a, b, moved}) {
        effect->x.points = {100, 100};
    }
    longer->x.points = {100, 100, 100};
    const auto objectA = addObject(0, 99, {a});
    // All four objects are selected, so a track that keeps its value does so because of the
    // matching rule and not because it was left out.
    select({objectA, addObject(1, 99, {b}), addObject(2, 99, {moved}), addObject(3, 99, {longer})});
    target(objectA);
    panel().sectionViewMode = 0;
    auto& row = makeRow(a, a->x);

    const QPoint at = surfaceOf(*row.startSlider);
    move(at.x(), at.y());
    press(at.x(), at.y());
    // Forty separate moves change the value repeatedly, yet everything from press to release must
    // end up as a single undo step.
    for (int dx = 1; dx <= 40; ++dx) {
        move(at.x() + dx, at.y());
    }
    release(at.x() + 40, at.y());
    // Asserted first: if the drag had no effect, the comparisons below would hold without proving
    // anything.
    ASSERT_GT(a->x.points[0], 100);
    EXPECT_EQ(b->x.points[0], a->x.points[0]);
    // Another movement or another point count keeps its value.
    EXPECT_EQ(moved->x.points[0], 100);
    EXPECT_EQ(longer->x.points[0], 100);
    EXPECT_EQ(a->x.points[1], 100);
    ASSERT_EQ(undoSteps(), 1u);
    // The step covers both tracks, so one undo brings back a and b together.
    undo().undo();
    EXPECT_EQ(a->x.points[0], 100);
    EXPECT_EQ(b->x.points[0], 100);
    // X asks to be told about changes: once per change, only the owner.
    EXPECT_FALSE(a->heard.empty());
    EXPECT_TRUE(b->heard.empty());
}

TEST_F(NumberRow, TypedExpressionsStoreTheirResultAndLettersAreRefused)
{
    System::ScopedHooks<Window::WindowHooks> hooks{Window::windowHooks()};
    std::vector<std::wstring> asked;
    // The script engine's part: products of two numbers are all this test types.
    hooks->executeCalc = [&asked](const std::wstring& text) {
        asked.push_back(text);
        const auto star = text.find(L'*');
        // An unfinished product such as 10*, with the star at 2 and a size of 3, is refused here,
        // before the right side is parsed.
        if (star == std::wstring::npos || star + 1 >= text.size()) {
            throw std::runtime_error("no expression");
        }
        // For 10*2 the star is at 2, which gives 10 and 2 and the result 20; the item stores that
        // as 200 steps.
        return std::stod(text.substr(0, star)) * std::stod(text.substr(star + 1));
    };
    const auto effect = std::make_shared<RowEffect>();
    target(addObject(0, 99, {effect}));
    panel().sectionViewMode = 0;
    auto& row = makeRow(effect, effect->x);

    const QPoint at = surfaceOf(*row.startSlider);
    move(at.x(), at.y());
    click(at.x(), at.y());
    ASSERT_TRUE(row.startSlider->edit->visible);
    // The letter goes first, so the text 10*2 checked below shows that it was dropped.
    type(Qt::Key_A, "a");
    type(Qt::Key_1, "1");
    type(Qt::Key_0, "0");
    type(Qt::Key_Asterisk, "*");
    type(Qt::Key_2, "2");
    EXPECT_EQ(row.startSlider->edit->getText(), L"10*2");
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(effect->x.points[0], 200);
    EXPECT_FALSE(asked.empty());
    // Just the last text is compared, so the test does not depend on whether partial input was
    // evaluated on the way.
    EXPECT_EQ(asked.back(), L"10*2");
    // Typing is one gesture: one step back to 0.
    ASSERT_EQ(undoSteps(), 1u);
    undo().undo();
    EXPECT_EQ(effect->x.points[0], 0);
}


// The panel's "スライダーの移動量の設定": OK stores the four values, which the sliders of the
// rows built afterwards drag by; a cancel changes nothing.
TEST_F(NumberRow, TheSliderSettingsDialogReachesTheSliders)
{
    // Installs a driver that fills in the dialog and presses a command in it. The inner lambda
    // copies typed and command because it runs after this call has returned.
    const auto drive = [](std::vector<std::wstring> typed, int command) {
        Platform::Ui::setDialogDriver([typed, command](QDialog& window) {
            const auto inputs = Platform::Ui::dialogInputs(window);
            Platform::Ui::setCurrentChoice(inputs[0], 0);
            // Input 0 is the choice, so text i goes to input i + 1, and the second condition keeps
            // that index inside the list.
            for (std::size_t i = 0; i < typed.size() && i + 1 < inputs.size(); ++i) {
                Platform::Ui::setControlText(inputs[i + 1], typed[i]);
            }
            Platform::Ui::pressDialogCommand(window, command);
        });
    };
    const auto effect = std::make_shared<RowEffect>();
    target(addObject(0, 99, {effect}));
    // Command 2 cancels. The values are typed in all the same, so mode 1 and ratio 100 staying put
    // shows that typing alone stores nothing.
    drive({L"300", L"2", L"-4"}, 2);
    panel().showSliderSettingDialog();
    EXPECT_EQ(panel().sliderMoveMode, 1);
    EXPECT_EQ(panel().sliderMoveRatio, 100);

    drive({L"300", L"2", L"-4"}, 6);
    panel().showSliderSettingDialog();
    // Removes the driver again, so that it does not answer a dialog opened later.
    Platform::Ui::setDialogDriver({});
    EXPECT_EQ(panel().sliderMoveMode, 0);
    EXPECT_EQ(panel().sliderMoveRatio, 300);
    EXPECT_FLOAT_EQ(panel().sliderButtonStep, 2.0f);
    EXPECT_FLOAT_EQ(panel().sliderWheelStep, -4.0f);
    auto& row = makeRow(effect, effect->x);
    EXPECT_EQ(Control::sliderSettings().moveMode, 0);
    EXPECT_EQ(Control::sliderSettings().moveRatio, 300);
    // A fixed amount, one unit per pixel, at 300 %: 30 steps of 0.1 per pixel.
    EXPECT_FLOAT_EQ(row.startSlider->dragSpeed, 30.0f);
    // The step buttons move by the button unit.
    EXPECT_EQ(row.startSlider->buttonStep(), 20);
}

}  // namespace
