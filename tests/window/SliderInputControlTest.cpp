/*
 * Checks the numeric slider at two levels: the functions that turn numbers into steps, texts and
 * drag steps, and the whole control driven by simulated pointer, wheel and key events. The value
 * is held as an integer count of steps, stepsPerUnit of them to one unit, so 12.35 at 100 per unit
 * is 1235. The fixture builds a slider over 0 to 100 in steps of 0.01 and records its callbacks.
 * Tests that change the screen width or the move settings call updateDragScale afterwards, because
 * the drag ratio is kept in dragSpeed.
 */
#include "window/widget/SliderInputControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "core/ScopedHooks.h"
#include "window/WindowHooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;

// The value counts steps and decimals places the point, so -5 with 3 decimals must keep its sign
// and leading zeros. The smallest 32-bit value is included because its magnitude does not fit the
// signed type, so a plain negation would overflow.
TEST(SliderValueText, StepsShowWithTheirDecimals)
{
    struct Case {
        std::int32_t value, decimals;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {5, 2, L"0.05"},     {-1234, 2, L"-12.34"}, {7, 0, L"7"},   {-7, 0, L"-7"},
        {0, 2, L"0.00"},     {100, 2, L"1.00"},     {-5, 3, L"-0.005"},
        {std::numeric_limits<std::int32_t>::min(), 2, L"-21474836.48"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Control::formatSteps(c.value, c.decimals), c.text) << c.value;
    }
}

// The speed is in steps per pixel. The coarse step is the largest of the sequence not above it:
// with 1000 steps per unit, 999 gives 500 and 400 gives 250. Below one step per pixel both sizes
// stay at 1, since a step of 0 would never move the value.
TEST(SliderDragSteps, CoarseAndFineFollowTheOneTwoFiveSequence)
{
    struct Case {
        std::int32_t perUnit;
        float speed;
        std::int32_t coarse, fine;
    };
    const std::vector<Case> cases = {
        {1000, 1000.0f, 1000, 50},  {1000, 999.0f, 500, 50}, {1000, 400.0f, 250, 25}, {1000, 200.0f, 125, 10},
        {1000, 100.0f, 50, 10},     {1000, 30.0f, 25, 2},    {1000, 20.0f, 10, 2},    {1000, 9.0f, 5, 1},
        {1000, 4.0f, 2, 1},         {1000, 1.5f, 1, 1},      {1000, 0.05f, 1, 1},     {1, 0.05f, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Control::coarseStepFor(c.perUnit, c.speed), c.coarse) << c.speed;
        EXPECT_EQ(Control::fineStepFor(c.perUnit, c.speed), c.fine) << c.speed;
    }
}

// The product is held to the 32-bit range first, then the offset is added without wrapping, then
// the result is clamped to the slider's range. The last row shows the order: 1e300 becomes kMax
// and the offset makes it kMax - 10; a single clamp at the end would give kMax.
TEST(SliderSteps, ComputedWideClampedToTheRangeAfterTheOffset)
{
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        double v;
        std::int32_t perUnit, offset, minimum, maximum, steps;
    };
    const std::vector<Case> cases = {
        {"rounds halves away from zero", 12.345, 100, 0, 0, 10000, 1235},
        {"negative halves", -0.5, 1, 0, -10, 10, -1},
        {"offset added", 5.0, 1, 3, 0, 100, 8},
        {"clamped to the maximum", 1e300, 100, 0, -100, 100, 100},
        {"the offset past the 32-bit end does not wrap", 1e300, 1, 100, kMin, kMax, kMax},
        {"nor below it", -1e300, 1, -100, kMin, kMax, kMin},
        {"offset brings it back inside", 1e300, 1, -10, kMin, kMax, kMax - 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Control::stepsOf(c.v, c.perUnit, c.offset, c.minimum, c.maximum), c.steps) << c.name;
    }
}

class SliderInputControlTest : public ServiceWidgetFixture {
public:
    void SetUp() override
    {
        ServiceWidgetFixture::SetUp();
        // The settings belong to no single slider, so they are reset here; the drag test leaves
        // moveMode and moveRatio changed.
        Control::sliderSettings() = Control::SliderSettings();
        slider = std::make_unique<Control::SliderInputControl>(&list(), 10, 10, 24);
        // The arguments are the default, the minimum, the maximum and the step; 0.01 gives 100
        // steps per unit.
        slider->setRange(0.0, 0.0, 100.0, 0.01);
        slider->changeCallback = [this](Control::SliderInputControl& s) { changes.push_back(s.value); };
        slider->beginCallback = [this](Control::SliderInputControl&) { ++begins; };
        slider->endCallback = [this](Control::SliderInputControl&) { ++ends; };
        list().updateRect();
    }
    void TearDown() override
    {
        // The slider was built on list(), so it goes before the base fixture is torn down.
        slider.reset();
        ServiceWidgetFixture::TearDown();
    }
    // The surface's middle row, x pixels from its left.
    int surfaceX(int x) const { return slider->surface->fullRect.x + x; }
    int surfaceY() const { return slider->surface->fullRect.y + 12; }

    System::ScopedHooks<Window::WindowHooks> hooks{Window::windowHooks()};
    std::unique_ptr<Control::SliderInputControl> slider;
    std::vector<std::int32_t> changes;
    // Types into the main window as the desktop does: a press and a release with the text.
    void type(int qtKey, const char* text)
    {
        QWidget* widget = service().getMainWindow()->widget();
        QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, QString::fromUtf8(text));
        // sendEvent delivers synchronously, so the events can live on the stack and the key has
        // been handled when type returns.
        QApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, QString::fromUtf8(text));
        QApplication::sendEvent(widget, &up);
    }
    int begins = 0;
    int ends = 0;
};

TEST_F(SliderInputControlTest, RangeAndProgrammaticValue)
{
    EXPECT_EQ(slider->stepsPerUnit, 100);
    EXPECT_EQ(slider->decimals, 2);
    EXPECT_EQ(slider->maximum, 10000);
    // 12.346 * 100 = 1234.6 rounds to 1235, so getValue returns the stored 12.35, not the number
    // passed in.
    slider->setValue(12.346);
    EXPECT_EQ(slider->value, 1235);
    EXPECT_EQ(slider->valueText, L"12.35");
    EXPECT_DOUBLE_EQ(slider->getValue(), 12.35);
    slider->setValue(1000.0);
    EXPECT_EQ(slider->value, 10000);
    // The programmatic setter calls nobody.
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(begins, 0);

    slider->zeroText = L"なし";
    slider->setValue(0.0);
    EXPECT_EQ(slider->valueText, L"");
}

// This test installs no executeCalc, so even with expressions on the plain parse decides: it reads
// a leading number and ignores the rest. Unreadable text keeps the value from before, while an
// empty text goes back to the default, 5.0 or 500 steps.
TEST_F(SliderInputControlTest, TypedTextWithoutAScriptEngine)
{
    slider->expressionInput = true;
    slider->setRange(5.0, -100.0, 100.0, 0.01);
    struct Case {
        const wchar_t* text;
        double before;
        std::int32_t after;
    };
    const std::vector<Case> cases = {
        {L"1+2", 50.0, 100},     // the plain parse reads the 1
        {L"-", 50.0, 5000},      // nothing to read: unchanged
        {L"", 50.0, 500},        // the default again
        {L"abc", 50.0, 5000},
        {L"  -12.345x", 0.0, -1235},
        {L"0/0", 50.0, 0},
        {L"1e999", 50.0, 5000},  // out of range: unchanged
        {L"1000", 0.0, 10000},
    };
    for (const Case& c : cases) {
        slider->setValue(c.before);
        slider->applyText(c.text, 0);
        EXPECT_EQ(slider->value, c.after) << "text \"" << std::string(c.text, c.text + std::wcslen(c.text)) << "\"";
    }
    // Five rows change the value, but the begin callback has run once: these calls to applyText
    // share one gesture, which nothing here ends.
    EXPECT_EQ(begins, 1);
}

// A text with an operator goes to executeCalc first. After NaN, infinity or an exception the plain
// parse of the same text decides, so 1/0 gives 1, or 100 steps. A finite answer out of range is
// clamped: 1e300 ends at 10000.
TEST_F(SliderInputControlTest, ExpressionResultsAndTheirFailures)
{
    slider->expressionInput = true;
    slider->setRange(0.0, -100.0, 100.0, 0.01);
    std::vector<std::wstring> asked;
    double answer = 0.0;
    bool fail = false;
    // Captures by reference, so the loop chooses the next answer or failure by assigning the
    // locals.
    hooks->executeCalc = [&](const std::wstring& text) {
        asked.push_back(text);
        if (fail) {
            throw std::runtime_error("no number");
        }
        return answer;
    };
    struct Case {
        const wchar_t* text;
        double answer;
        bool fail;
        std::int32_t after;
    };
    const std::vector<Case> cases = {
        {L"1+2", 3.0, false, 300},
        {L"2*3", 6.0, false, 600},
        {L"0/0", std::nan(""), false, 0},                                  // not a number: read as plain 0
        {L"1/0", std::numeric_limits<double>::infinity(), false, 100},     // plain 1
        {L"7%(", 0.0, true, 700},                                          // the engine failed: plain 7
        {L"1e300*1e300", 1e300, false, 10000},
    };
    for (const Case& c : cases) {
        slider->setValue(0.5);
        answer = c.answer;
        fail = c.fail;
        slider->applyText(c.text, 0);
        EXPECT_EQ(slider->value, c.after);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), c.text);
    }
    // Without an operator the engine is not asked; with expressions off never.
    asked.clear();
    slider->applyText(L"42", 0);
    slider->expressionInput = false;
    slider->applyText(L"1+2", 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(slider->value, 100);
}

// A move is measured from the press, not from the move before: 3 pixels give 30, 1000 give 10000,
// and 50 to the left of the press give -500, held at 0. The ratio is computed only in
// updateDragScale here, so that call follows the new screen width.
TEST_F(SliderInputControlTest, DragAcrossTheScreenSpansTheRange)
{
    System::Singleton<Setting::SettingService>::getInstance()->system.screenWidth = 1000;
    slider->updateDragScale();
    // 10000 steps over 1000 pixels.
    EXPECT_FLOAT_EQ(slider->dragSpeed, 10.0f);
    EXPECT_EQ(slider->coarseStep, 10);
    EXPECT_EQ(slider->fineStep, 1);

    press(surfaceX(100), surfaceY());
    move(surfaceX(100) + 3, surfaceY());
    EXPECT_EQ(slider->value, 30);
    move(surfaceX(100) + 1000, surfaceY());
    EXPECT_EQ(slider->value, 10000);
    move(surfaceX(100) - 50, surfaceY());
    EXPECT_EQ(slider->value, 0);
    release(surfaceX(100) - 50, surfaceY());
    EXPECT_EQ(changes, (std::vector<std::int32_t>{30, 10000, 0}));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // A drag opens no text box.
    EXPECT_FALSE(slider->edit->visible);

    // Mode 0: one unit per pixel, so the coarse step is one unit.
    Control::sliderSettings().moveMode = 0;
    slider->updateDragScale();
    EXPECT_FLOAT_EQ(slider->dragSpeed, 100.0f);
    EXPECT_EQ(slider->coarseStep, 100);
    // Other modes: over the slider's own width; the ratio scales.
    Control::sliderSettings().moveMode = 2;
    Control::sliderSettings().moveRatio = 50;
    slider->updateDragScale();
    // moveRatio is a percentage: 50 becomes the factor 0.5. The width is the slider's whole
    // clipped width, not that of the surface between the step buttons.
    EXPECT_FLOAT_EQ(slider->dragSpeed,
                    static_cast<float>(10000.0 / slider->clippedRect.width * 0.5));
}

// 10000 steps over 100 pixels make 100 steps per pixel. With Shift, 7 pixels move 7 * 10 steps,
// from 5000 to 5070.
TEST_F(SliderInputControlTest, ShiftDragsByTheFineStepAndAltJumps)
{
    System::Singleton<Setting::SettingService>::getInstance()->system.screenWidth = 100;
    slider->updateDragScale();
    EXPECT_EQ(slider->coarseStep, 100);
    EXPECT_EQ(slider->fineStep, 10);
    slider->setValue(50.0);

    modifiers = Qt::ShiftModifier;
    press(surfaceX(50), surfaceY());
    // Past the double-click time, so a restarted drag needs no threshold.
    tick += 1000;
    move(surfaceX(50) + 7, surfaceY());
    EXPECT_EQ(slider->value, 5070);
    // Shift let go: the coarse drag goes on from where the pointer is.
    modifiers = 0;
    // The first move after the modifier changes only sets a new starting point; the next pixel
    // adds a coarse 100. Without the new start, the 8 pixels since the press would count as coarse
    // steps and the value would jump.
    move(surfaceX(50) + 8, surfaceY());
    EXPECT_EQ(slider->value, 5070);
    move(surfaceX(50) + 9, surfaceY());
    EXPECT_EQ(slider->value, 5170);
    release(surfaceX(50) + 9, surfaceY());

    // Alt at the press: the value under the pointer at once, then it follows.
    modifiers = Qt::AltModifier;
    const int width = slider->surface->fullRect.width;
    press(surfaceX(width / 4), surfaceY());
    EXPECT_EQ(slider->value, static_cast<std::int32_t>(std::llround(width / 4 * 10000.0 / width)));
    move(surfaceX(width), surfaceY());
    EXPECT_EQ(slider->value, 10000);
    release(surfaceX(width), surfaceY());
    modifiers = 0;
    // An Alt press is no click: the text box stays shut.
    EXPECT_FALSE(slider->edit->visible);
}

// On the surface a turn without Ctrl leaves the value alone and opens no gesture. With Ctrl a
// positive delta lowers the value and a negative one raises it, by 100 steps, or by 1 with Shift
// as well.
TEST_F(SliderInputControlTest, WheelNeedsCtrlAndAClickOpensTheTextBox)
{
    slider->setValue(10.0);
    wheel(surfaceX(20), surfaceY(), 120);
    EXPECT_EQ(slider->value, 1000);
    modifiers = Qt::ControlModifier;
    wheel(surfaceX(20), surfaceY(), 120);
    EXPECT_EQ(slider->value, 900);
    tick += 1000;
    wheel(surfaceX(20), surfaceY(), -120);
    EXPECT_EQ(slider->value, 1000);
    modifiers = Qt::ControlModifier | Qt::ShiftModifier;
    tick += 1000;
    wheel(surfaceX(20), surfaceY(), -120);
    EXPECT_EQ(slider->value, 1001);
    modifiers = 0;
    EXPECT_EQ(begins, 3);
    EXPECT_EQ(ends, 3);

    tick += 1000;
    click(surfaceX(20), surfaceY());
    EXPECT_TRUE(slider->edit->visible);
    EXPECT_FALSE(slider->surface->visible);
    EXPECT_EQ(&*slider->edit, cursor().getFocus());
    EXPECT_EQ(slider->edit->getText(), L"10.01");
    // All 5 characters of 10.01 are selected, so the first key typed replaces the text.
    EXPECT_EQ(slider->edit->selectBegin, 0);
    EXPECT_EQ(slider->edit->selectEnd, 5);
    EXPECT_EQ(slider->edit->caret, 5);
    // Numbers are typed without the input method.
    EXPECT_FALSE(service().getMainWindow()->isInputMethodEnabled());
}

// The typed 2 replaces the selected 50.00 and sets 200 steps. For 2* the hook throws, the plain
// parse gives 2 again, and an unchanged value runs no callback, so three keys leave two entries in
// changes. Escape closes the box like Return and does not bring back 50.
TEST_F(SliderInputControlTest, TypedTextAppliesLiveAndEnterOrEscapeKeepsIt)
{
    slider->expressionInput = true;
    slider->edit->filter = L"[0-9+-.*/%^()]";
    hooks->executeCalc = [](const std::wstring& text) {
        if (text == L"2*3") {
            return 6.0;
        }
        throw std::runtime_error("not an expression");
    };
    struct Case {
        int closeKey;
        const char* closeText;
    };
    for (const Case& c : std::vector<Case>{{Qt::Key_Return, "\r"}, {Qt::Key_Escape, "\x1b"}}) {
        slider->setValue(50.0);
        changes.clear();
        begins = ends = 0;
        tick += 1000;
        click(surfaceX(20), surfaceY());
        ASSERT_TRUE(slider->edit->visible);
        type(Qt::Key_2, "2");
        type(Qt::Key_Asterisk, "*");
        type(Qt::Key_3, "3");
        EXPECT_EQ(slider->edit->getText(), L"2*3");
        // Live: 2, then "2*" read as 2, then 6.
        EXPECT_EQ(changes, (std::vector<std::int32_t>{200, 600}));
        type(c.closeKey, c.closeText);
        EXPECT_FALSE(slider->edit->visible);
        EXPECT_TRUE(slider->surface->visible);
        EXPECT_EQ(cursor().getFocus(), nullptr);
        EXPECT_EQ(slider->value, 600);
        EXPECT_EQ(slider->valueText, L"6.00");
        // The press and the typing are two gestures.
        EXPECT_EQ(begins, 2);
        EXPECT_EQ(ends, 2);
    }
}

// Tab closes one text box and opens the next member's, going round from the last to the first. A
// member whose slider is hidden is passed over, and when no other is left the box stays open.
TEST_F(SliderInputControlTest, TabMovesBetweenGroupedSliders)
{
    Control::SliderInputControl second(&list(), 10, 50, 24);
    second.setRange(0.0, 0.0, 10.0, 1.0);
    list().updateRect();
    auto group = std::make_shared<Control::EditFocusGroup::Group>();
    slider->edit->joinGroup(group);
    second.edit->joinGroup(group);
    click(surfaceX(20), surfaceY());
    ASSERT_TRUE(slider->edit->visible);
    type(Qt::Key_Tab, "\t");
    EXPECT_FALSE(slider->edit->visible);
    EXPECT_TRUE(second.edit->visible);
    EXPECT_EQ(cursor().getFocus(), &*second.edit);
    EXPECT_EQ(second.edit->getText(), L"0");
    second.visible = 0;
    type(Qt::Key_Tab, "\t");
    EXPECT_TRUE(slider->edit->visible);
    // The only other member is hidden: Tab stays.
    type(Qt::Key_Tab, "\t");
    EXPECT_TRUE(slider->edit->visible);
}

// A step button is 12 pixels wide, half the slider's height, and the surface gives up that width
// at both ends. One pixel short of editWidth plus both buttons, they are hidden and the surface
// takes the whole width, unless alwaysShowStepButtons is set.
TEST_F(SliderInputControlTest, StepButtonsShowWhenThereIsRoom)
{
    const int half = 12;
    EXPECT_TRUE(slider->decrementButton->visible);
    EXPECT_EQ(slider->surface->fullRect.x, slider->fullRect.x + half);
    EXPECT_EQ(slider->surface->fullRect.width, slider->fullRect.width - 2 * half);
    slider->setValue(10.0);
    // The button step: 0.001 of a unit, at least one step.
    click(slider->incrementButton->fullRect.x + 3, surfaceY());
    EXPECT_EQ(slider->value, 1001);
    click(slider->decrementButton->fullRect.x + 3, surfaceY());
    click(slider->decrementButton->fullRect.x + 3, surfaceY());
    EXPECT_EQ(slider->value, 999);

    Control::SliderInputControl narrow(&list(), 10, 50, 24);
    narrow.layoutWidth = narrow.editWidth + 2 * half - 1;
    list().updateRect();
    // Had the layout chosen another width, the checks below would not test the limit.
    ASSERT_EQ(narrow.fullRect.width, narrow.editWidth + 2 * half - 1);
    EXPECT_FALSE(narrow.decrementButton->visible);
    EXPECT_EQ(narrow.surface->fullRect.width, narrow.fullRect.width);
    narrow.alwaysShowStepButtons = true;
    list().updateRect();
    EXPECT_TRUE(narrow.decrementButton->visible);
}

}  // namespace

namespace {

// The thumb is 4 pixels wide and centred on the value's position: at 20 of 100 on a surface 200
// wide the centre is 40 and the left edge 38. The colour search covers the left two fifths, which
// takes in a thumb at one fifth.
TEST_F(SliderInputControlTest, PaintsTheThumbAtTheValueAndOutlinesItWhenHovered)
{
    slider->hideStepButtons = true;
    slider->showThumb = true;
    slider->showCursor = true;
    slider->setRange(0.0, 0.0, 100.0, 1.0);
    slider->setValue(20.0);
    list().updateRect();
    const Window::WindowRect s = slider->surface->fullRect;
    const int x = static_cast<int>(std::lround(0.2 * s.width)) - 2;
    const int middle = s.y + s.height / 2;

    QImage shot = paintAndGrab(*slider);
    // Left of the value text, whose soft edges mix colours of their own.
    EXPECT_EQ(boxOf(shot, QRect(s.x, s.y, s.width * 2 / 5, s.height), style("SliderThumbBody"), 8),
              QRect(s.x + x, s.y, 4, s.height));
    EXPECT_EQ(QColor(shot.pixel(s.x + 2, middle)), style("ButtonBody"));

    slider->surface->hovered = 1;
    shot = paintAndGrab(*slider);
    EXPECT_EQ(QColor(shot.pixel(s.x + 2, middle)), style("ButtonBodyHover"));
    EXPECT_EQ(QColor(shot.pixel(s.x + x + 1, middle)), style("SliderThumbBody"));
    // The outline's straight edges on the pixels beside the thumb.
    EXPECT_EQ(QColor(shot.pixel(s.x + x - 1, middle)), style("SliderThumbBorder"));
    // The thumb covers x to x + 3, so x + 4 is the first pixel to its right.
    EXPECT_EQ(QColor(shot.pixel(s.x + x + 4, middle)), style("SliderThumbBorder"));
    slider->surface->hovered = 0;

    slider->surface->enabled = 0;
    shot = paintAndGrab(*slider);
    EXPECT_EQ(boxOf(shot, QRect(s.x, s.y, s.width, s.height), style("Grouping"), 0),
              QRect(s.x, s.y, s.width, s.height));
}

}  // namespace

namespace {

// An arrow key moves the value by 1 step, not by the coarse 10, and runs the change callback. The
// drag then gives 999 + 5 * 10 = 1049; a start left at 1000 would give 1050.
TEST_F(SliderInputControlTest, ArrowKeysStepWhileDraggingAndTheDragGoesOnFromThere)
{
    System::Singleton<Setting::SettingService>::getInstance()->system.screenWidth = 1000;
    slider->updateDragScale();
    slider->setValue(10.0);
    press(surfaceX(100), surfaceY());
    tick += 1000;
    type(Qt::Key_Right, "");
    EXPECT_EQ(slider->value, 1001);
    type(Qt::Key_Left, "");
    type(Qt::Key_Left, "");
    EXPECT_EQ(slider->value, 999);
    // The drag's start moved with the keys: 5 pixels of 10 steps on from 999.
    move(surfaceX(100) + 5, surfaceY());
    EXPECT_EQ(slider->value, 1049);
    release(surfaceX(100) + 5, surfaceY());
    EXPECT_EQ(changes, (std::vector<std::int32_t>{1001, 1000, 999, 1049}));
}

// The pointer takes hold of the thumb from 5 pixels away but not from 10, and the cursor shape
// shows which drag a press would start. A thumb drag sets the value under the pointer, so half the
// width gives about 5000; a plain drag would add steps to the 2500 at the press.
TEST_F(SliderInputControlTest, NearTheThumbThePointerMovesTheThumb)
{
    slider->showThumb = true;
    slider->hideStepButtons = true;
    list().updateRect();
    slider->setValue(25.0);
    const int thumb = slider->thumbPosition();
    ASSERT_EQ(thumb, static_cast<int>(std::lround(0.25 * slider->surface->fullRect.width)));
    move(surfaceX(thumb + 10), surfaceY());
    EXPECT_FALSE(slider->surface->nearThumb);
    EXPECT_EQ(cursor().getCursor(), Window::CursorShape::SplitWE);
    move(surfaceX(thumb + 5), surfaceY());
    EXPECT_TRUE(slider->surface->nearThumb);
    EXPECT_EQ(cursor().getCursor(), Window::CursorShape::Hand);
    press(surfaceX(thumb + 5), surfaceY());
    EXPECT_TRUE(slider->surface->thumbDrag);
    tick += 1000;
    const int width = slider->surface->fullRect.width;
    move(surfaceX(width / 2), surfaceY());
    EXPECT_EQ(slider->value, static_cast<std::int32_t>(std::llround(width / 2 * 10000.0 / width)));
    release(surfaceX(width / 2), surfaceY());
    EXPECT_FALSE(slider->edit->visible);
}

// setMapping comes before setRange, so the range passes through the first map: 1.0 becomes 10, and
// -2.0 and 3.0 become -20 and 30. At one step per mapped unit the stored value equals the mapped
// one, which valueText shows; getValue goes back through the second map.
TEST_F(SliderInputControlTest, MappedValuesPassTheMapsBothWays)
{
    // Shown as decibels, stored as tenths of them: the maps scale by ten.
    slider->setMapping([](double v, bool) { return v * 10.0; }, [](double v, bool) { return v / 10.0; }, 1.0);
    slider->setRange(1.0, -2.0, 3.0, 0.5);
    EXPECT_EQ(slider->stepsPerUnit, 1);
    EXPECT_EQ(slider->minimum, -20);
    EXPECT_EQ(slider->maximum, 30);
    EXPECT_EQ(slider->value, 10);
    EXPECT_DOUBLE_EQ(slider->getValue(), 1.0);
    slider->setValue(2.5);
    EXPECT_EQ(slider->value, 25);
    EXPECT_EQ(slider->valueText, L"25");
}

// Over the open box the wheel works without Ctrl. It steps from the typed 5, not from the earlier
// 10: 500 + 100 = 600, and the text is rewritten to match.
TEST_F(SliderInputControlTest, TheWheelOverTheOpenTextBoxStepsItsText)
{
    slider->setValue(10.0);
    tick += 1000;
    click(surfaceX(20), surfaceY());
    ASSERT_TRUE(slider->edit->visible);
    type(Qt::Key_5, "5");
    EXPECT_EQ(slider->value, 500);
    tick += 1000;
    wheel(surfaceX(20), surfaceY(), -120);
    EXPECT_EQ(slider->value, 600);
    EXPECT_EQ(slider->edit->getText(), L"6.00");
}

}  // namespace
