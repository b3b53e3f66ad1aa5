/*
 * Drives a real edit box through the same events the desktop would send and checks its text,
 * caret, selection, scrolling, pixels and input method answers. Keys, mouse moves and compositions
 * go through the fixture's window to whichever box has the focus; a few tests call the box
 * directly to see a return value or an exception. Tests usually start from setState, which puts
 * the box in a known state and zeroes the callback counter, so later counts cover only the events
 * under test. Positions are indices into a wide string in which an emoji takes one place. The
 * derived fixture adds two more boxes to test moving the focus within a group.
 */
#include "window/widget/EditControl.h"

#include "WidgetFixture.h"

#include <cmath>
#include <regex>

#include "media/resource/TextFormat.h"
#include "platform/ui/Menu.h"
#include "window/Clipboard.h"
#include "window/PopupMenu.h"
#include "window/widget/EditScrollBarControl.h"
#include "window/widget/LayoutControl.h"

#include <sys/timerfd.h>

#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QRectF>
#include <QVariant>

namespace {

// One key as the desktop sends it: its toolkit key, the held modifiers and its text.
struct Key {
    // Decides which virtual key the box sees; the characters to insert come from text instead.
    int qtKey;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // UTF-8, since key() decodes it with fromUtf8; empty for keys that produce no character, such
    // as the arrows.
    const char* text = "";
};

Key typed(const char* text)
{
    // Every typed text travels under the A key, whatever it says. The key hook test relies on
    // this: typed("c") is offered as 65, the code of A.
    return {Qt::Key_A, Qt::NoModifier, text};
}

// Enter carries a carriage return, yet the box stores a line feed: a, Enter, b gives "a\nb".
const Key kEnter{Qt::Key_Return, Qt::NoModifier, "\r"};
const Key kBackspace{Qt::Key_Backspace, Qt::NoModifier, "\b"};
const Key kLeft{Qt::Key_Left};
const Key kRight{Qt::Key_Right};
const Key kShiftLeft{Qt::Key_Left, Qt::ShiftModifier};
const Key kUp{Qt::Key_Up};
const Key kDown{Qt::Key_Down};
const Key kHome{Qt::Key_Home};
const Key kEnd{Qt::Key_End};
const Key kCtrlHome{Qt::Key_Home, Qt::ControlModifier};
const Key kShiftEnd{Qt::Key_End, Qt::ShiftModifier};
// Delete brings a character of its own, 0x7f, which must not end up in the text: deleting in "abc"
// at 1 gives "ac".
const Key kDelete{Qt::Key_Delete, Qt::NoModifier, "\x7f"};
const Key kShiftDelete{Qt::Key_Delete, Qt::ShiftModifier};
const Key kCtrlDelete{Qt::Key_Delete, Qt::ControlModifier};
// With Ctrl held, a letter's text is its place in the alphabet: A is 1, C is 3, V is 22 (0x16), X
// is 24 (0x18). The rows using these keys also prove that such control characters are not
// inserted.
const Key kCtrlA{Qt::Key_A, Qt::ControlModifier, "\x01"};
const Key kCtrlC{Qt::Key_C, Qt::ControlModifier, "\x03"};
const Key kCtrlV{Qt::Key_V, Qt::ControlModifier, "\x16"};
const Key kCtrlX{Qt::Key_X, Qt::ControlModifier, "\x18"};
const Key kCtrlInsert{Qt::Key_Insert, Qt::ControlModifier};
const Key kShiftInsert{Qt::Key_Insert, Qt::ShiftModifier};
const Key kTab{Qt::Key_Tab, Qt::NoModifier, "\t"};
// The toolkit reports Shift+Tab as a key of its own, Key_Backtab, not as Key_Tab with a modifier.
const Key kShiftTab{Qt::Key_Backtab, Qt::ShiftModifier};
const Key kEscape{Qt::Key_Escape, Qt::NoModifier, "\x1b"};

// A filter is tested against one character at a time, so this pattern refuses line breaks one by
// one: pasting "one\r\ntwo" leaves "onetwo".
const wchar_t kSingleLine[] = L"[^\r\n]";

// An edit box on the fixture's window; keys go in as toolkit key events, so they pass the
// translation and the real dispatcher.
class EditControlTest : public WidgetTest::WidgetFixture {
public:
    EditControlTest()
    {
        // The box covers x from 10 to 210 and y from 10 to 70. Tests that click at (50, 30) count
        // on that point being inside it.
        edit = std::make_unique<Control::EditControl>(list.get(), 10, 10, 200, 60);
        // The rectangles are worked out by the list's layout pass, so it must run after a box is
        // added or its layoutHeight changes, before anything reads fullRect or clippedRect.
        list->updateRect();
        edit->changeCallback = [this](Control::EditControl&) { ++changes; };
    }

    // Sends the press and the release, as a real keystroke does. The event goes to the window, so
    // it reaches a box only if one has the focus.
    void key(const Key& k)
    {
        const QString text = QString::fromUtf8(k.text);
        QKeyEvent down(QEvent::KeyPress, k.qtKey, k.modifiers, text);
        send(down);
        QKeyEvent up(QEvent::KeyRelease, k.qtKey, k.modifiers, text);
        send(up);
    }
    // The box focused with the text, caret and selection of a case.
    void setState(const std::wstring& text, std::int32_t caret, std::int32_t begin, std::int32_t end)
    {
        // Focus comes first because keys go to the focused box only, and because a change of focus
        // could disturb the selection written below.
        if (!edit->focused) {
            edit->setFocus(true);
        }
        edit->text = text;
        // The layout must match the new text before updateScroll and pointOf measure positions in
        // it.
        edit->updateTextLayout();
        edit->caret = caret;
        edit->selectBegin = begin;
        edit->selectEnd = end;
        // The anchor is the end of the selection opposite the caret. With caret 3 and selection 1
        // to 3 it is 1; with caret 1 and the same selection it is 3. Without a selection it is the
        // caret itself, so a following Shift+move extends from there.
        edit->anchor = begin < end ? (caret == begin ? end : begin) : caret;
        // Runs after the caret is set, since the scroll position follows the caret: a caret at the
        // end of a long line scrolls the box right.
        edit->updateScroll();
        // Last, so that callbacks raised while preparing the state are not counted.
        changes = 0;
    }
    // Window x of a text position's leading edge, and the middle of its line.
    QPoint pointOf(std::int32_t position)
    {
        // Filled in by the hit test, relative to the text's origin and not to the window.
        float x = 0.0f;
        float y = 0.0f;
        const auto hit = edit->textLayout.get()->hitTestTextPosition(static_cast<std::uint32_t>(position), false, x, y);
        // The text starts 4 pixels inside the box, and scrolling shifts it the other way, hence
        // plus 4 and minus the scroll. The result holds only until the box scrolls again.
        return {edit->fullRect.x + 4 + static_cast<int>(std::lround(x)) - edit->scrollX,
                edit->fullRect.y + 4 + static_cast<int>(hit.top + hit.height / 2) - edit->scrollY};
    }

    // Belongs to the derived fixture, so it is destroyed before the base fixture's list that it
    // was created on.
    std::unique_ptr<Control::EditControl> edit;
    // Counts calls of the box's change callback since the last setState.
    int changes = 0;
};

// One row: the state before, the keys to send, and the state expected after. The rows share one
// box, so each must give its full starting state.
struct Case {
    const char* name;
    std::wstring text;
    std::int32_t caret;
    std::int32_t selectBegin;
    std::int32_t selectEnd;
    // Null means that every character is accepted.
    const wchar_t* filter;
    // Empty leaves the clipboard as the row before left it, so a row that pastes must give its own
    // text.
    std::wstring clipboard;
    std::vector<Key> keys;
    std::wstring expectText;
    std::int32_t expectCaret;
    std::int32_t expectBegin;
    std::int32_t expectEnd;
    // Counts editing attempts and not differences in the text: Delete at the end of the text or a
    // letter the filter refuses still adds one, while moving, selecting and copying add none.
    int expectChanges;
    // Empty: the clipboard is not checked.
    std::wstring expectClipboard;
};

// (text, caret, selection, keys) → (text, caret, selection, change callbacks). An empty
// selection is given as begin = end = caret.
TEST_F(EditControlTest, KeysAndCharacters)
{
    // One wchar_t on this platform, so the text "a" plus this face has length 2 and its end is
    // position 2.
    const std::wstring face = L"\U0001F600";
    const std::vector<Case> cases = {
        {"a, Enter, b", L"", 0, 0, 0, nullptr, L"", {typed("a"), kEnter, typed("b")}, L"a\nb", 3, 3, 3, 3, L""},
        {"typing replaces the selection", L"abcd", 3, 1, 3, nullptr, L"", {typed("x")}, L"axd", 2, 2, 2, 1, L""},
        {"paste turns CR LF and lone CR into LF", L"", 0, 0, 0, nullptr, L"x\r\ny\rz", {kCtrlV}, L"x\ny\nz", 5, 5, 5,
         1, L""},
        {"paste replaces the selection", L"abcd", 1, 1, 3, nullptr, L"XY", {kShiftInsert}, L"aXYd", 3, 3, 3, 1, L""},
        {"single line: Enter inserts nothing", L"ab", 2, 2, 2, kSingleLine, L"", {kEnter}, L"ab", 2, 2, 2, 1, L""},
        {"single line: two pasted lines join", L"", 0, 0, 0, kSingleLine, L"one\r\ntwo", {kCtrlV}, L"onetwo", 6, 6, 6,
         1, L""},
        {"single line: a refused character still removes the selection", L"abcd", 3, 1, 3, kSingleLine, L"",
         {kEnter}, L"ad", 1, 1, 1, 1, L""},
        {"digits only: letters refused, digits kept", L"", 0, 0, 0, L"[0-9]", L"", {typed("a"), typed("7")}, L"7", 1,
         1, 1, 2, L""},
        {"Left passes a wide character whole", L"a" + face, 2, 2, 2, nullptr, L"", {kLeft}, L"a" + face, 1, 1, 1, 0,
         L""},
        {"Backspace deletes a wide character whole", L"a" + face, 2, 2, 2, nullptr, L"", {kBackspace}, L"a", 1, 1, 1,
         1, L""},
        {"a typed wide character is one position", L"", 0, 0, 0, nullptr, L"", {typed("\xF0\x9F\x98\x80")}, face, 1, 1,
         1, 1, L""},
        {"Right at the end stays", L"ab", 2, 2, 2, nullptr, L"", {kRight}, L"ab", 2, 2, 2, 0, L""},
        {"Left at the start stays", L"ab", 0, 0, 0, nullptr, L"", {kLeft}, L"ab", 0, 0, 0, 0, L""},
        {"a plain move drops the selection", L"abcd", 3, 1, 3, nullptr, L"", {kRight}, L"abcd", 4, 4, 4, 0, L""},
        {"Shift+Left extends from the anchor", L"abcd", 3, 3, 3, nullptr, L"", {kShiftLeft, kShiftLeft}, L"abcd", 1, 1,
         3, 0, L""},
        {"Home and End work on the caret's line", L"ab\ncd\nef", 4, 4, 4, nullptr, L"", {kHome}, L"ab\ncd\nef", 3, 3, 3,
         0, L""},
        {"End stops before the line feed", L"ab\ncd\nef", 3, 3, 3, nullptr, L"", {kEnd}, L"ab\ncd\nef", 5, 5, 5, 0, L""},
        {"Shift+End selects to the line's end", L"ab\ncd", 0, 0, 0, nullptr, L"", {kShiftEnd}, L"ab\ncd", 2, 0, 2, 0,
         L""},
        {"Ctrl+Home goes to the start", L"ab\ncd", 4, 4, 4, nullptr, L"", {kCtrlHome}, L"ab\ncd", 0, 0, 0, 0, L""},
        {"Delete removes the character after the caret", L"abc", 1, 1, 1, nullptr, L"", {kDelete}, L"ac", 1, 1, 1, 1,
         L""},
        {"Delete at the end changes nothing", L"abc", 3, 3, 3, nullptr, L"", {kDelete}, L"abc", 3, 3, 3, 1, L""},
        {"Shift+Delete cuts the selection", L"abcd", 3, 1, 3, nullptr, L"", {kShiftDelete}, L"ad", 1, 1, 1, 1, L"bc"},
        {"Shift+Delete without a selection deletes backwards", L"abcd", 2, 2, 2, nullptr, L"", {kShiftDelete}, L"acd",
         1, 1, 1, 1, L""},
        {"Ctrl+Delete deletes to the line's end, not the word's", L"ab cd\nef", 1, 1, 1, nullptr, L"", {kCtrlDelete},
         L"a\nef", 1, 1, 1, 1, L""},
        {"Ctrl+A selects all and calls nothing", L"abc", 1, 1, 1, nullptr, L"", {kCtrlA}, L"abc", 1, 0, 3, 0, L""},
        {"Ctrl+C copies and changes nothing", L"abcd", 3, 1, 3, nullptr, L"old", {kCtrlC}, L"abcd", 3, 1, 3, 0, L"bc"},
        {"Ctrl+Insert copies too", L"abcd", 3, 1, 3, nullptr, L"old", {kCtrlInsert}, L"abcd", 3, 1, 3, 0, L"bc"},
        {"Ctrl+C without a selection leaves the clipboard", L"abcd", 3, 3, 3, nullptr, L"old", {kCtrlC}, L"abcd", 3, 3,
         3, 0, L"old"},
        {"Ctrl+X cuts", L"abcd", 1, 1, 3, nullptr, L"", {kCtrlX}, L"ad", 1, 1, 1, 1, L"bc"},
        {"Tab without a group is a character", L"ab", 1, 1, 1, nullptr, L"", {kTab}, L"a\tb", 2, 2, 2, 1, L""},
        {"Escape's character is ignored", L"ab", 1, 1, 1, nullptr, L"", {kEscape}, L"ab", 1, 1, 1, 0, L""},
        {"Backspace at the start deletes nothing", L"ab", 0, 0, 0, nullptr, L"", {kBackspace}, L"ab", 0, 0, 0, 1, L""},
        {"Up keeps the caret's x", L"abcdef\nabcdef", 10, 10, 10, nullptr, L"", {kUp}, L"abcdef\nabcdef", 3, 3, 3, 0,
         L""},
        {"Up on the first line stays", L"abc\nd", 2, 2, 2, nullptr, L"", {kUp}, L"abc\nd", 2, 2, 2, 0, L""},
        {"Down on the last line stays", L"abc\nd", 5, 5, 5, nullptr, L"", {kDown}, L"abc\nd", 5, 5, 5, 0, L""},
        // A remembered column would come back to 5 on the third line; the caret's x is used.
        {"up and down keep no remembered column", L"abcdef\na\nabcdef", 5, 5, 5, nullptr, L"", {kDown, kDown},
         L"abcdef\na\nabcdef", 10, 10, 10, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each row, null included, so that a filter does not carry over into the next one.
        edit->filter = c.filter;
        setState(c.text, c.caret, c.selectBegin, c.selectEnd);
        if (!c.clipboard.empty()) {
            ASSERT_TRUE(System::Clipboard::setText(c.clipboard));
        }
        for (const Key& k : c.keys) {
            key(k);
        }
        EXPECT_EQ(edit->getText(), c.expectText);
        EXPECT_EQ(edit->caret, c.expectCaret);
        EXPECT_EQ(edit->selectBegin, c.expectBegin);
        EXPECT_EQ(edit->selectEnd, c.expectEnd);
        EXPECT_EQ(changes, c.expectChanges);
        // An empty expected text skips the check, so a row cannot assert that the clipboard is
        // empty. The row that copies without a selection starts with "old" and expects "old" for
        // this reason.
        if (!c.expectClipboard.empty()) {
            std::wstring clip;
            ASSERT_TRUE(System::Clipboard::getText(clip));
            EXPECT_EQ(clip, c.expectClipboard);
        }
    }
}

TEST_F(EditControlTest, KeyHookTakesTheKeyAndItsCharacters)
{
    // The caret stands at the end, so the "c" sent after the swallowed Enter shows directly behind
    // "ab".
    setState(L"ab", 2, 2, 2);
    std::vector<std::int32_t> offered;
    // Returning true claims the key. The carriage return that comes in the same key event must
    // then be dropped too, or the text would gain a line.
    edit->keyHook = [&offered](std::int32_t vk) {
        offered.push_back(vk);
        return vk == 13;
    };
    key(kEnter);
    key(typed("c"));
    EXPECT_EQ(edit->getText(), L"abc") << "Enter's line feed never arrives";
    // Two keys were pressed and released but only two codes were offered, so the hook sees presses
    // and not releases.
    EXPECT_EQ(offered, (std::vector<std::int32_t>{13, 65}));
    // Only the "c" counts; a key the hook takes is not an edit.
    EXPECT_EQ(changes, 1);
}

TEST_F(EditControlTest, AnUnusableFilterFailsAtTheFirstCharacter)
{
    // Static, so the pattern outlives the box, which the fixture destroys after the test body has
    // ended.
    static const wchar_t broken[] = L"[a-";
    edit->filter = broken;
    // Neither assigning the pattern nor preparing the state raises the error; the pattern is
    // compiled only when a character has to be tested.
    setState(L"", 0, 0, 0);
    // Called directly instead of through key(), so the exception does not have to pass through the
    // toolkit's event handling.
    EXPECT_THROW(edit->onChar(U'x'), std::regex_error);
}

TEST_F(EditControlTest, PageDownInAFlatBoxMovesOneLine)
{
    // With 4 pixels of inset above and below, a height of 8 leaves no room for text. A page of
    // zero lines would leave the caret stuck, so one line is the least it moves.
    edit->layoutHeight = 8;
    list->updateRect();
    setState(L"a\nb\nc\nd", 0, 0, 0);
    key({Qt::Key_PageDown});
    EXPECT_EQ(edit->clippedRect.height, 8);
    // Each line is a letter and a line feed, so line n starts at 2n, and position 2 is the second
    // line.
    EXPECT_EQ(edit->caret, 2);
    // Sixty pixels hold several lines: a page moves more than one.
    edit->layoutHeight = 60;
    list->updateRect();
    setState(L"a\nb\nc\nd\ne\nf\ng", 0, 0, 0);
    key({Qt::Key_PageDown});
    // 52 is the box height of 60 less the 4 pixel insets at top and bottom; only whole lines count
    // towards a page.
    const auto lines = static_cast<std::int32_t>(std::floor(52.0f / edit->getLineHeight()));
    ASSERT_GT(lines, 1);
    // The text has seven lines, so the caret can go down six at most. If a page is 3 lines the
    // caret lands at 6; with 6 or more it stops at 12, the start of the last line.
    EXPECT_EQ(edit->caret, 2 * std::min(lines, 6));
}

TEST_F(EditControlTest, DoubleClickSelectsTheWordThenTheLine)
{
    std::uint64_t now = 1000;
    // The cursor reads this variable instead of the real time, so whether clicks belong together
    // depends on the steps below and not on how fast the test runs.
    cursor().setClock([&now] { return now; });
    setState(L"x = f(word) + 1\nnext", 0, 0, 0);
    // The "w" is at 6 and the bracket after the word at 10, so 7 lies inside the word and the
    // selection should run from 6 to 10.
    const QPoint at = pointOf(7);  // inside "word"
    click(at.x(), at.y());
    // The first click only places the caret; the selection grows with the second and third click
    // at the same spot.
    EXPECT_EQ(edit->selectBegin, edit->selectEnd);
    now += 100;
    click(at.x(), at.y());
    EXPECT_EQ(edit->selectBegin, 6);
    EXPECT_EQ(edit->selectEnd, 10) << "the word without its brackets";
    // The caret stays where the click fell instead of jumping to an end of the word.
    EXPECT_EQ(edit->caret, 7);
    now += 100;
    click(at.x(), at.y());
    EXPECT_EQ(edit->selectBegin, 0);
    EXPECT_EQ(edit->selectEnd, 15) << "the whole line, without its line feed";
    EXPECT_EQ(changes, 0);
}

TEST_F(EditControlTest, ShiftClickExtendsFromTheAnchor)
{
    setState(L"abcdefgh", 2, 2, 2);
    const QPoint at = pointOf(6);
    // Built by hand because the press must carry the Shift modifier. Without it the press would
    // move the anchor to 6 and leave nothing selected.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), window->widget()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    send(press);
    release(at.x(), at.y());
    EXPECT_EQ(edit->caret, 6);
    EXPECT_EQ(edit->selectBegin, 2);
    EXPECT_EQ(edit->selectEnd, 6);
}

TEST_F(EditControlTest, DraggingPastTheLeftEdgeScrollsAQuarterOfTheDistance)
{
    std::wstring longLine;
    for (int i = 0; i < 30; ++i) {
        longLine += L"0123456789";
    }
    // The caret at the end of 300 characters scrolls the box far to the right, which gives the
    // drag room to scroll back.
    setState(longLine, 300, 300, 300);
    const std::int32_t start = edit->scrollX;
    // Guards the sums below: two steps of 10 must not run into the start of the text, where
    // scrolling stops.
    ASSERT_GT(start, 40);
    // A position near the end, so it is visible after the scroll and the press lands on text.
    const QPoint inside = pointOf(295);
    press(inside.x(), inside.y());
    // 40 pixels left of the box's left edge, twice (the second one pixel further, so it moves).
    move(edit->fullRect.x - 40, inside.y());
    // The pointer is 40 pixels outside and a quarter of that is 10.
    EXPECT_EQ(edit->scrollX, start - 10);
    move(edit->fullRect.x - 41, inside.y());
    // At 41 pixels the quarter is cut to a whole 10, so the second move adds the same step and the
    // total is 20.
    EXPECT_EQ(edit->scrollX, start - 20);
    EXPECT_EQ(edit->selectEnd, 295) << "the press set the anchor";
    // The caret follows the pointer to the leftmost visible text, well before the press at 295.
    EXPECT_LT(edit->selectBegin, 290);
    release(edit->fullRect.x - 41, inside.y());
    EXPECT_EQ(changes, 0);
}

// Scrolling stops at the text's start: a drag past the left edge never scrolls to the
// left of it, which would leave the box blank beside the text.
TEST_F(EditControlTest, DraggingLeftAtTheStartStaysAtTheStart)
{
    setState(L"short", 0, 0, 0);
    ASSERT_EQ(edit->scrollX, 0);
    const QPoint inside = pointOf(2);
    press(inside.x(), inside.y());
    move(edit->fullRect.x - 40, inside.y());
    move(edit->fullRect.x - 41, inside.y());
    // A quarter of 40 would take the scroll to -10; it has to be held at 0.
    EXPECT_EQ(edit->scrollX, 0);
    EXPECT_EQ(edit->caret, 0);
    release(edit->fullRect.x - 41, inside.y());
}

TEST_F(EditControlTest, ShortTextIsCentredWithNegativeScroll)
{
    edit->centerHorizontally = true;
    edit->centerVertically = true;
    setState(L"ab", 2, 2, 2);
    EXPECT_LT(edit->scrollX, 0);
    EXPECT_LT(edit->scrollY, 0);
    // Text narrower than the view gives a negative scroll: a width of 20 in a view of 100 gives
    // -40. As drawing positions subtract the scroll, the text moves 40 pixels right, to the
    // middle.
    EXPECT_EQ(edit->scrollX, (edit->textWidth - edit->getViewWidth()) / 2);
    EXPECT_EQ(edit->scrollY, (edit->textHeight - edit->getViewHeight()) / 2);
}

TEST_F(EditControlTest, ContextMenuOffersWhatTheSelectionAllows)
{
    // Fills a fresh menu at each call and reads the captions back in order, so the two states are
    // compared without leftovers from one another.
    const auto captions = [this] {
        Window::PopupMenu menu;
        edit->createContextMenu(menu);
        std::vector<std::wstring> texts;
        for (int i = 0; i < Platform::Ui::itemCount(menu.menu); ++i) {
            texts.push_back(Platform::Ui::positionText(menu.menu, i));
        }
        return texts;
    };
    setState(L"abcd", 2, 2, 2);
    EXPECT_EQ(captions(), (std::vector<std::wstring>{L"貼り付け", L"すべてを選択"}));
    setState(L"abcd", 3, 1, 3);
    EXPECT_EQ(captions(), (std::vector<std::wstring>{L"切り取り", L"コピー", L"貼り付け", L"削除"}));

    // The fourth item with a selection deletes it, as the Delete key does.
    Window::PopupMenu menu;
    edit->createContextMenu(menu);
    // The command's id is looked up by position, counted from zero, so 3 is the delete entry that
    // the captions above show in fourth place.
    const std::int32_t deleteId = Platform::Ui::positionCommand(menu.menu, 3);
    menu.commands.at(deleteId)();
    EXPECT_EQ(edit->getText(), L"ad");
    EXPECT_EQ(changes, 1);
}

TEST_F(EditControlTest, RightButtonReachesTheBoxOnlyWithTheMenuOnAndTheFocus)
{
    setState(L"ab", 1, 1, 1);
    EXPECT_EQ(edit->acceptRightButton, 0);
    // The box is taken out of focus before the menu is enabled, so that the next setFocus is a
    // real change and works out acceptRightButton again.
    edit->setFocus(false);
    edit->contextMenuEnabled = true;
    edit->setFocus(true);
    EXPECT_EQ(edit->acceptRightButton, 1);
    edit->setFocus(false);
    EXPECT_EQ(edit->acceptRightButton, 0);
}

TEST_F(EditControlTest, LosingTheFocusDropsTheSelection)
{
    setState(L"abcd", 3, 1, 3);
    // A corner outside the box, so the click takes the focus away.
    click(kWidth - 5, kHeight - 5);
    EXPECT_FALSE(edit->focused);
    EXPECT_EQ(edit->selectBegin, edit->selectEnd);
    // setState had put the anchor at 1; it now joins the caret at 3, so a later Shift+move would
    // not bring the old selection back.
    EXPECT_EQ(edit->anchor, 3);
    key(typed("x"));
    EXPECT_EQ(edit->getText(), L"abcd") << "typing without the focus reaches no box";
}

TEST_F(EditControlTest, ShorteningTheTextPastTheSelectionClearsIt)
{
    setState(L"abcdef", 6, 2, 6);
    edit->setText(L"ab");
    // The caret at 6 and the selection's end are pulled back to the new length 2. The selection
    // from 2 to 2 is then empty.
    EXPECT_EQ(edit->caret, 2);
    EXPECT_EQ(edit->selectBegin, edit->selectEnd);
    EXPECT_EQ(edit->anchor, 2);
}


// An edit repaints only what it changed; the box must then look as after a whole repaint,
// also when lines move, the box scrolls, or the text changed earlier without a repaint.
TEST_F(EditControlTest, AnEditLooksAsAWholeRepaint)
{
    // Tall enough to show lines below those an edit touches.
    edit->layoutHeight = 150;
    list->updateRect();
    std::wstring lines;
    for (int i = 0; i < 12; ++i) {
        lines += L"line " + std::to_wstring(i) + L" of the text\n";
    }
    const auto at = [&lines](int line, int column) {
        std::size_t position = 0;
        for (int i = 0; i < line; ++i) {
            position = lines.find(L'\n', position) + 1;
        }
        return static_cast<std::int32_t>(position) + column;
    };
    struct PaintCase {
        const char* name;
        std::int32_t caret;
        std::int32_t selectBegin;
        std::int32_t selectEnd;
        std::vector<Key> keys;
        // Off: the text and caret change without a repaint before the keys.
        bool paintedFirst;
    };
    const std::vector<PaintCase> cases = {
        {"a letter inside a line", at(1, 3), at(1, 3), at(1, 3), {typed("x")}, true},
        {"letters and a backspace", at(1, 5), at(1, 5), at(1, 5), {typed("y"), typed("z"), kBackspace}, true},
        {"Enter moves the lines below", at(1, 4), at(1, 4), at(1, 4), {kEnter}, true},
        {"backspace at a line start joins two lines", at(2, 0), at(2, 0), at(2, 0), {kBackspace}, true},
        {"delete at a line end joins two lines", at(1, 0) - 1, at(1, 0) - 1, at(1, 0) - 1, {kDelete}, true},
        {"typing over a selection of lines", at(2, 2), at(0, 2), at(2, 2), {typed("x")}, true},
        {"a letter of another script", at(1, 2), at(1, 2), at(1, 2), {typed("漢")}, true},
        {"Enter on the last line scrolls", at(11, 3), at(11, 3), at(11, 3), {kEnter}, true},
        {"a letter after a change left unpainted", at(1, 3), at(1, 3), at(1, 3), {typed("x")}, false},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The box is first painted empty, so each case starts from the same picture. With
        // paintedFirst off, that blank picture is still the last full repaint when the key
        // arrives, and an edit that repainted only its own line would leave the others missing.
        setState(L"", 0, 0, 0);
        paintAll();
        setState(lines, c.caret, c.selectBegin, c.selectEnd);
        if (c.paintedFirst) {
            paintAll();
        }
        for (const Key& k : c.keys) {
            key(k);
        }
        // Lets pending repaints reach the window before the picture is taken.
        QApplication::processEvents();
        const auto edited = grab();
        paintAll();
        QApplication::processEvents();
        const auto whole = grab();
        int differing = 0;
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                // The picture after the edit is compared with one of the same state painted in
                // full, so no stored image is needed and fonts may differ between machines.
                differing += edited->getPixel(px, py) == whole->getPixel(px, py) ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}
// Three grouped boxes; Tab runs through those that can take the focus.
class EditFocusGroupTest : public EditControlTest {
public:
    // The base constructor has already made the first box; joining in this order makes the Tab
    // order first, second, third.
    EditFocusGroupTest()
    {
        second = std::make_unique<Control::EditControl>(list.get(), 10, 80, 200, 30);
        third = std::make_unique<Control::EditControl>(list.get(), 10, 120, 200, 30);
        list->updateRect();
        auto group = std::make_shared<Control::EditFocusGroup::Group>();
        edit->joinGroup(group);
        second->joinGroup(group);
        third->joinGroup(group);
    }
    std::unique_ptr<Control::EditControl> second;
    std::unique_ptr<Control::EditControl> third;
};

TEST_F(EditFocusGroupTest, TabWrapsAndSkipsHiddenAndDisabledMembers)
{
    third->setFocus(true);
    key(kTab);
    EXPECT_TRUE(edit->focused) << "from the last to the first";
    EXPECT_FALSE(third->focused);
    key(kShiftTab);
    EXPECT_TRUE(third->focused) << "Shift goes back, wrapping to the last";

    // The third box has the focus here. Going forward wraps to the hidden first box, which must be
    // passed over, and ends at the second.
    edit->visible = 0;
    key(kTab);
    EXPECT_TRUE(second->focused) << "the hidden first member is skipped";
    edit->visible = 1;
    third->enabled = 0;
    key(kTab);
    EXPECT_TRUE(edit->focused) << "the disabled third member is skipped";
    // In a group Tab moves the focus and leaves no tab character behind, unlike in a box without a
    // group.
    EXPECT_EQ(edit->getText(), L"");
    EXPECT_EQ(cursor().getFocus(), edit.get());
}

TEST_F(EditFocusGroupTest, TabWithNoOtherMemberIsNotHandled)
{
    second->enabled = 0;
    third->visible = 0;
    edit->setFocus(true);
    // Called directly to see the result: 9 is the tab character, and false tells the caller that
    // neither the focus nor the text changed.
    EXPECT_FALSE(edit->onChar(9));
    EXPECT_TRUE(edit->focused);
    EXPECT_EQ(edit->getText(), L"");
}

TEST_F(EditFocusGroupTest, JoiningAnotherGroupLeavesTheFirst)
{
    // Keeps hold of the group that the third box is about to leave, so its members can be checked
    // afterwards.
    const auto first = edit->focusGroup;
    auto other = std::make_shared<Control::EditFocusGroup::Group>();
    third->joinGroup(other);
    EXPECT_EQ(*first, (Control::EditFocusGroup::Group{edit.get(), second.get()}));
    EXPECT_EQ(*other, (Control::EditFocusGroup::Group{third.get()}));
    third.reset();
    // Destroying a member empties the group it belongs to, so a count of 2 here proves the third
    // box had really left.
    EXPECT_EQ(first->size(), 2u) << "the first group never held the gone member";
    second->setFocus(true);
    key(kTab);
    EXPECT_TRUE(edit->focused);
}

TEST_F(EditFocusGroupTest, ADestroyedMemberEndsTheGroup)
{
    const auto group = edit->focusGroup;
    ASSERT_EQ(group->size(), 3u);
    second.reset();
    EXPECT_TRUE(group->empty());
    edit->setFocus(true);
    // With the member list emptied there is nowhere to move to, so the call reports false even
    // though the third box still exists.
    EXPECT_FALSE(edit->moveGroupFocus(1));
}

// The caret blinks on the loop's timer while the box has the focus; typing shows it again.
TEST_F(EditControlTest, CaretBlinksWhileFocusedAndStopsWithTheFocus)
{
    // A real click gives the focus here, so the timer is started the way it is for a user.
    click(50, 30);
    ASSERT_TRUE(edit->focused);
    const std::uintptr_t timer = edit->caretTimer.getId();
    ASSERT_NE(timer, 0u);
    itimerspec spec{};
    // Reads the period from the kernel timer behind the loop's newest handle: 0 seconds and
    // 500,000,000 nanoseconds make 500 milliseconds.
    ASSERT_EQ(timerfd_gettime(loopHandles.back(), &spec), 0);
    EXPECT_EQ(spec.it_interval.tv_sec * 1000 + spec.it_interval.tv_nsec / 1000000, 500) << "the desktop's blink time";
    EXPECT_TRUE(edit->caretShown);
    // Fires the timer by hand instead of waiting for it, so each call is exactly one blink.
    System::Timer::dispatch(timer);
    EXPECT_FALSE(edit->caretShown);
    // The id is read again before each dispatch, so the test does not depend on the timer keeping
    // the same one.
    System::Timer::dispatch(edit->caretTimer.getId());
    EXPECT_TRUE(edit->caretShown);
    // Leaves the caret in its hidden phase; otherwise the check after typing would pass without
    // the edit doing anything.
    System::Timer::dispatch(edit->caretTimer.getId());
    key(typed("a"));
    EXPECT_TRUE(edit->caretShown) << "an edit shows the caret";
    click(kWidth - 5, kHeight - 5);
    EXPECT_EQ(edit->caretTimer.getId(), 0u);
}

// The I-beam while the pointer is over the focused box; hidden while typing.
TEST_F(EditControlTest, PointerShapeFollowsTheBox)
{
    click(50, 30);
    move(60, 30);
    EXPECT_EQ(cursor().getAppliedCursor(), Window::CursorShape::IBeam);
    key(typed("a"));
    EXPECT_EQ(cursor().getAppliedCursor(), Window::CursorShape::Hidden);
    key(kLeft);
    // A key that only moves the caret does not bring the pointer back; that takes a mouse
    // movement.
    EXPECT_EQ(cursor().getAppliedCursor(), Window::CursorShape::Hidden);
    // One pixel further than before, so that it counts as a movement.
    move(61, 30);
    EXPECT_EQ(cursor().getAppliedCursor(), Window::CursorShape::IBeam);
}

TEST_F(EditControlTest, TheBlinkRepaintsOnlyTheCaretColumn)
{
    setState(L"abc", 1, 1, 1);
    paintAll();
    const auto before = grab();
    // Repaints the caret in its off state, without a timer and without a full repaint in between.
    edit->drawCursor(false);
    QApplication::processEvents();
    const auto after = grab();
    float x = 0.0f;
    float y = 0.0f;
    const auto hit = edit->textLayout.get()->hitTestTextPosition(1, false, x, y);
    const int column = edit->fullRect.x + 4 + static_cast<int>(x);
    const int top = edit->fullRect.y + 4 + static_cast<int>(std::lround(hit.top));
    const int bottom = top + static_cast<int>(std::lround(hit.height));
    int changedInColumn = 0;
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const bool inColumn = px == column && py >= top && py < bottom;
            // The mask drops the top byte and compares the colour alone.
            const bool same = (before->getPixel(px, py) & 0xffffff) == (after->getPixel(px, py) & 0xffffff);
            if (inColumn) {
                changedInColumn += same ? 0 : 1;
            } else {
                // An assertion that ends the test at the first wrong pixel, instead of reporting
                // thousands.
                ASSERT_TRUE(same) << "pixel " << px << "," << py << " outside the caret column changed";
            }
        }
    }
    EXPECT_GT(changedInColumn, 0);
    // With the caret gone, its column must show the background again and not a leftover of the
    // line.
    EXPECT_EQ(after->getPixel(column, top) & 0xffffff, WidgetTest::Rgb::background);
}

TEST_F(EditControlTest, ScrollBarFollowsTheBoxAndScrollsIt)
{
    // Declared before the bar that sits on it, so the bar is destroyed first; both go before the
    // edit box that the bar follows.
    Control::LayoutControl box(list.get(), 220, 10, 16, 60);
    Control::EditScrollBarControl bar(&box, edit.get(), 0, 16);
    list->updateRect();
    std::wstring lines;
    for (int i = 0; i < 20; ++i) {
        lines += L"line\n";
    }
    setState(lines, 0, 0, 0);
    EXPECT_EQ(bar.step, static_cast<std::int32_t>(std::ceil(2.0f * edit->getLineHeight())));
    EXPECT_EQ(bar.minimum, 0);
    // The range covers the text and its margins, so the last line can be scrolled fully into view.
    EXPECT_EQ(bar.maximum, edit->getVerticalMargin() + edit->textHeight);
    EXPECT_EQ(bar.first, 0);
    EXPECT_EQ(bar.last, edit->getViewHeight());
    // The caret at the end scrolls the box; the bar follows.
    key(kCtrlHome);
    // Ctrl+End moves the caret behind the twentieth line feed, which lies below the visible part.
    key({Qt::Key_End, Qt::ControlModifier});
    EXPECT_GT(edit->scrollY, 0);
    EXPECT_EQ(bar.first, edit->scrollY);
    // Moving the bar scrolls the box.
    bar.changeCallback(bar, 12);
    EXPECT_EQ(edit->scrollY, 12);
    EXPECT_EQ(bar.first, 12);
    // The wheel over the box goes to the bar, which asks to scroll by its step.
    edit->scrollY = 0;
    // Brings the bar back in line with the scroll position that was just written directly, so that
    // the wheel starts from 0.
    bar.update();
    std::int32_t asked = -1;
    // Replaces the handler that scrolls the box, so the request is only recorded. One notch down
    // from 0 must ask for a position above 0.
    bar.changeCallback = [&asked](Control::ScrollBarControl&, std::int32_t position) { asked = position; };
    edit->onMouseWheel(5, 5, -120);
    EXPECT_GT(asked, 0);
}

// ---- the input method

TEST_F(EditControlTest, PreeditIsDrawnAtTheCaretAndChangesNothing)
{
    // The selection is there to show that composing does not replace it yet; only a commit does.
    setState(L"abcd", 3, 1, 3);
    QInputMethodEvent composing(QString::fromUtf8("かな"), {});
    send(composing);
    EXPECT_EQ(edit->getPreedit(), L"かな");
    EXPECT_EQ(edit->getText(), L"abcd");
    EXPECT_EQ(edit->selectBegin, 1);
    EXPECT_EQ(edit->selectEnd, 3);
    EXPECT_EQ(changes, 0);

    paintAll();
    const auto shown = grab();
    float x = 0.0f;
    float y = 0.0f;
    const auto hit = edit->textLayout.get()->hitTestTextPosition(3, false, x, y);
    const int left = edit->fullRect.x + 4 + static_cast<int>(x);
    // The bottom pixel row of the caret's line, where the underline is expected.
    const int underline = edit->fullRect.y + 4 + static_cast<int>(std::floor(hit.top + hit.height)) - 1;
    int lit = 0;
    for (int px = left + 1; px < left + 20; ++px) {
        lit += (shown->getPixel(px, underline) & 0xffffff) == WidgetTest::Rgb::text ? 1 : 0;
    }
    // The loop looks at 19 pixels, so one may miss the exact text colour.
    EXPECT_GE(lit, 18) << "the composition is underlined from the caret";
}

TEST_F(EditControlTest, CommitReplacesTheSelectionOnce)
{
    setState(L"abcd", 3, 1, 3);
    QInputMethodEvent composing(QString::fromUtf8("かな"), {});
    send(composing);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("仮名"));
    send(commit);
    EXPECT_EQ(edit->getText(), L"a仮名d");
    EXPECT_EQ(edit->caret, 3);
    EXPECT_EQ(edit->getPreedit(), L"");
    // Removing the selection and inserting two characters make a single change, and the
    // composition before it made none.
    EXPECT_EQ(changes, 1);
}

TEST_F(EditControlTest, CommitPassesTheFilter)
{
    edit->filter = L"[0-9]";
    setState(L"", 0, 0, 0);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("1二3"));
    send(commit);
    EXPECT_EQ(edit->getText(), L"13");
    // The filter refuses the middle character alone. The commit is still one change, although two
    // characters went in.
    EXPECT_EQ(changes, 1);
}

// A bound on the length: typing stops at it, pasted and committed text is cut to fit, and a
// selection being replaced makes room first.
TEST_F(EditControlTest, TheMaximumLengthBoundsEveryInsertion)
{
    // A smaller row than Case: no filter, and neither selection nor callbacks are checked.
    struct LengthCase {
        const char* name;
        std::wstring text;
        std::int32_t caret;
        std::int32_t selectBegin;
        std::int32_t selectEnd;
        std::wstring clipboard;
        std::vector<Key> keys;
        std::wstring expectText;
        std::int32_t expectCaret;
    };
    const std::vector<LengthCase> cases = {
        {"a typed character at the bound is refused", L"abcd", 2, 2, 2, L"", {typed("x")}, L"abcd", 2},
        {"a typed character below the bound goes in", L"abc", 1, 1, 1, L"", {typed("x"), typed("y")}, L"axbc", 2},
        {"a paste is cut to fit", L"ab", 1, 1, 1, L"WXYZ", {kCtrlV}, L"aWXb", 3},
        {"a replaced selection makes room", L"abcd", 3, 1, 3, L"WXYZ", {kCtrlV}, L"aWXd", 3},
        {"typing over a selection at the bound", L"abcd", 3, 1, 3, L"", {typed("x")}, L"axd", 2},
    };
    // Stays in force for all rows. Pasting WXYZ over "bc" in "abcd" first leaves 2 characters, so
    // 2 more fit and the result is "aWXd".
    edit->maxLength = 4;
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        setState(c.text, c.caret, c.selectBegin, c.selectEnd);
        if (!c.clipboard.empty()) {
            ASSERT_TRUE(System::Clipboard::setText(c.clipboard));
        }
        for (const Key& k : c.keys) {
            key(k);
        }
        EXPECT_EQ(edit->getText(), c.expectText);
        EXPECT_EQ(edit->caret, c.expectCaret);
    }
    setState(L"abc", 3, 3, 3);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("仮名漢字"));
    send(commit);
    // Three characters leave room for one, so only the first of the four committed goes in.
    EXPECT_EQ(edit->getText(), L"abc仮");
}

TEST_F(EditControlTest, QueriesAnswerTheCaretFontAndText)
{
    const std::wstring face = L"\U0001F600";
    // The face is at 3, "c" at 4 and "d" at 5. The caret is 5 and the anchor 4, both behind the
    // wide character.
    setState(L"ab\n" + face + L"cd", 5, 4, 5);
    QWidget* widget = window->widget();
    EXPECT_TRUE(widget->inputMethodQuery(Qt::ImEnabled).toBool());
    float x = 0.0f;
    float y = 0.0f;
    const auto hit = edit->textLayout.get()->hitTestTextPosition(5, false, x, y);
    const QRectF rect = widget->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    // The query answers in window coordinates, so inset and scroll are applied as in pointOf.
    EXPECT_EQ(rect.x(), edit->fullRect.x + 4 + std::lround(x) - edit->scrollX);
    EXPECT_EQ(rect.y(), edit->fullRect.y + 5 + std::lround(hit.top) - edit->scrollY);
    EXPECT_EQ(rect.height(), std::lround(hit.height));
    EXPECT_GT(rect.y(), edit->fullRect.y + 5) << "the caret lies on the second line";

    const QFont font = widget->inputMethodQuery(Qt::ImFont).value<QFont>();
    Resource::TextFormat& format = edit->getTextFormat();
    EXPECT_EQ(font.family().toStdWString(), format.getName());
    EXPECT_EQ(font.pixelSize(), static_cast<int>(std::ceil(format.get()->getFontSize())));

    EXPECT_EQ(widget->inputMethodQuery(Qt::ImSurroundingText).toString().toStdWString(), edit->getText());
    // The toolkit counts UTF-16 units: the wide character before the caret counts two.
    EXPECT_EQ(widget->inputMethodQuery(Qt::ImCursorPosition).toInt(), 6);
    // Anchor 4 has the face before it as well, so it becomes 5 in UTF-16 units.
    EXPECT_EQ(widget->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 5);
}

TEST_F(EditControlTest, LosingTheFocusDetachesTheInputMethod)
{
    click(50, 30);
    ASSERT_TRUE(edit->focused);
    EXPECT_TRUE(window->isInputMethodEnabled());
    EXPECT_EQ(window->inputMethodClient() != nullptr, true);
    // A composition is left open on purpose, to show that losing the focus discards it instead of
    // inserting it.
    QInputMethodEvent composing(QString::fromUtf8("かな"), {});
    send(composing);
    click(kWidth - 5, kHeight - 5);
    EXPECT_FALSE(edit->focused);
    EXPECT_FALSE(window->isInputMethodEnabled());
    EXPECT_FALSE(window->widget()->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(window->inputMethodClient(), nullptr);
    EXPECT_EQ(edit->getPreedit(), L"") << "the composition shown goes with the focus";
    // Sent after the focus has gone: with no client attached, the committed text must not reach
    // the box that was composing.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("仮名"));
    send(commit);
    EXPECT_EQ(edit->getText(), L"");
    EXPECT_EQ(changes, 0);
}

}  // namespace
