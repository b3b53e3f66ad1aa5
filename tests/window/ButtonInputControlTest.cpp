/*
 * Drives a text input laid over a button with Qt key events and clicks, then checks its value, its
 * edit box and its callbacks. SetUp lays out the row and sets ff8000 with 102030 as the default.
 * Most tests go through open(), which clicks the row and empties the recorded values, so that they
 * see just what the typing causes.
 */
#include "window/widget/ButtonInputControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "window/widget/LayoutControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;

// The empty alternative sits inside the group, so an empty text is a value of its own and not a
// mismatch that falls back to the default.
const wchar_t kColorPattern[] = L"^([0-9a-zA-Z]{6}|)$";
const wchar_t kColorFilter[] = L"[0-9a-zA-Z]";

// A colour row's input: six letters or digits, or nothing.
class ButtonInputControlTest : public ServiceWidgetFixture {
public:
    void SetUp() override
    {
        ServiceWidgetFixture::SetUp();
        box = std::make_unique<Control::LayoutControl>(&list(), 10, 10, 200, 24);
        input = std::make_unique<Control::ButtonInputControl>(box.get(), 0, 0);
        input->pattern = kColorPattern;
        input->edit->filter = kColorFilter;
        input->placeholderText = L"未指定";
        input->defaultText = L"102030";
        input->changeCallback = [this](Control::ButtonInputControl& c) { values.push_back(c.valueText); };
        input->beginCallback = [this](Control::ButtonInputControl&) { ++begins; };
        input->endCallback = [this](Control::ButtonInputControl&) { ++ends; };
        list().updateRect();
        // The last argument decides whether changeCallback runs. With false nothing is recorded
        // here, so the first test can expect exactly one value for each of its own calls.
        input->setText(L"ff8000", true, false);
    }
    void TearDown() override
    {
        // Reverse order of construction: the input was built on the box, and the box on the
        // fixture's list.
        input.reset();
        box.reset();
        ServiceWidgetFixture::TearDown();
    }
    void key(int qtKey, const QString& text)
    {
        // The events go to the main window's widget, not to the edit, so a key reaches the edit
        // only through the window's own dispatch. sendEvent returns after delivery, so results can
        // be checked at once.
        QWidget* widget = service().getMainWindow()->widget();
        QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &up);
    }
    void type(const std::string& text)
    {
        for (const char c : text) {
            // Covers lower-case letters and digits only: 'c' gives Qt::Key_A + 2, '3' gives
            // Qt::Key_0 + 3.
            key(c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : Qt::Key_0 + (c - '0'), QString(QChar(c)));
        }
    }
    void open()
    {
        tick += 1000;
        click(20, 20);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(input->edit->visible);
        values.clear();
    }

    std::unique_ptr<Control::LayoutControl> box;
    std::unique_ptr<Control::ButtonInputControl> input;
    std::vector<std::wstring> values;
    int begins = 0;
    int ends = 0;
};

TEST_F(ButtonInputControlTest, SetTextTakesTheFirstGroupOrTheDefault)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* value;
    };
    const std::vector<Case> cases = {
        {L"a1b2c3", L"a1b2c3"}, {L"", L""}, {L"a1b2", L"102030"}, {L"a1b2c3d", L"102030"}, {L"#a1b2c", L"102030"},
    };
    for (const Case& c : cases) {
        input->setText(c.text, true, true);
        EXPECT_EQ(input->valueText, c.value);
        EXPECT_EQ(input->edit->getText(), c.value);
    }
    // Repeats count too: the last three cases all give 102030 and each is recorded.
    EXPECT_EQ(values.size(), cases.size());
    // Without a pattern nothing matches.
    input->pattern = nullptr;
    input->setText(L"a1b2c3", false, false);
    EXPECT_EQ(input->valueText, L"102030");
}

TEST_F(ButtonInputControlTest, AClickOpensTheBoxWithEverythingSelected)
{
    tick += 1000;
    click(20, 20);
    EXPECT_TRUE(input->edit->visible);
    EXPECT_FALSE(input->button->visible);
    EXPECT_EQ(cursor().getFocus(), &*input->edit);
    EXPECT_EQ(input->edit->getText(), L"ff8000");
    EXPECT_EQ(input->edit->selectBegin, 0);
    // The end is exclusive, so 0 to 6 covers ff8000 and the first typed character replaces it all.
    EXPECT_EQ(input->edit->selectEnd, 6);
    EXPECT_TRUE(cursor().getInputMethodState().associated);
}

TEST_F(ButtonInputControlTest, SixCharactersApplyFourKeepTheValue)
{
    open();
    type("a1b2");
    EXPECT_EQ(input->edit->getText(), L"a1b2");
    EXPECT_EQ(input->valueText, L"ff8000");
    EXPECT_TRUE(values.empty());
    // A refused character changes nothing.
    key(Qt::Key_Minus, "-");
    EXPECT_EQ(input->edit->getText(), L"a1b2");
    type("c3");
    EXPECT_EQ(input->valueText, L"a1b2c3");
    // Just one entry: the texts of one to five characters fail the pattern and are not reported.
    EXPECT_EQ(values, std::vector<std::wstring>{L"a1b2c3"});
    EXPECT_EQ(begins, 1);
    key(Qt::Key_Return, "\r");
    EXPECT_FALSE(input->edit->visible);
    EXPECT_TRUE(input->button->visible);
    EXPECT_EQ(ends, 1);
}

TEST_F(ButtonInputControlTest, ErasingAppliesTheDefaultThenTheEmptyValue)
{
    open();
    key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(input->edit->getText(), L"");
    // One key erases the whole selection yet reports twice, and the order matters: the empty value
    // has to come last to be the one that stays.
    EXPECT_EQ(values, (std::vector<std::wstring>{L"102030", L""}));
    EXPECT_EQ(input->valueText, L"");
    key(Qt::Key_Return, "\r");
    // The placeholder shows; the value stays empty.
    EXPECT_EQ(input->valueText, L"");
}

TEST_F(ButtonInputControlTest, EscapeKeepsWhatWasTyped)
{
    open();
    type("00ff00");
    key(Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(input->edit->visible);
    // Escape closes the box without going back to ff8000.
    EXPECT_EQ(input->valueText, L"00ff00");
    EXPECT_EQ(cursor().getFocus(), nullptr);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
}

}  // namespace
