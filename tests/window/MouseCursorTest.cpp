/*
 * Feeds Qt events to a window and checks which targets the mouse dispatcher calls, in what order
 * and with what coordinates. Targets write their handler calls as text into a journal that belongs
 * to the running fixture, and the window's hook adds the input that was left to the window. Tests
 * compare that journal, or the dispatcher's getters, with the expected result. Double-click and
 * drag times come from a counter the tests advance by hand, while the hover test waits in real
 * time. The class procedure has to be in place before the window is created, and targets have to
 * go before the window they point to.
 */
#include "window/MouseCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "core/Singleton.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Window.h"
#include "window/WindowControl.h"
#include "window/WindowMouse.h"
#include "window/WindowService.h"

// After the program's headers: the toolkit defines words they use.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

namespace mouse_cursor_test {


namespace {

using Platform::Ui::Message;
using Platform::Ui::MessageType;
using Window::CursorShape;

// Set to the fixture's calls in SetUp and back to null in TearDown. It is a global because the
// targets and the window hook know nothing of the fixture.
std::vector<std::string>* journal = nullptr;

void note(const std::string& line)
{
    // A call made outside a running test is dropped here instead of being written through a
    // pointer to a fixture that is gone.
    if (journal != nullptr) {
        journal->push_back(line);
    }
}

// An input target that writes each handler call into the journal.
class Probe final : public Window::WindowMouse {
public:
    // The base gets the address of area_, not a copy, so place() can change the rectangle where it
    // lies. A Probe therefore has to stay at one address, which the fixture ensures by holding it
    // in a unique_ptr.
    Probe(Platform::Ui::Window* window, std::string name, Window::WindowRect area, int depth)
        : WindowMouse(window, &area_, depth), area_(area), name_(std::move(name))
    {
    }

    // Coordinates arrive relative to the target's top left corner: a target at {50, 0, 100, 100}
    // hears a press at window point (90, 10) as "40,10".
    void onMouseMove(std::int32_t x, std::int32_t y) override
    {
        if (moveShape) {
            mouseCursor->setCursor(*moveShape);
        }
        log("move " + pos(x, y));
    }
    // Unlike the other handlers this one gets the way from the press point, not a position:
    // pressed at (50, 50) and moved to (60, 70) it logs "10,20".
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override { log("drag " + pos(dx, dy)); }
    bool onDragKeyDown(std::int32_t key) override
    {
        log("dragkey " + std::to_string(key));
        return false;
    }
    // The order matters to the tests: the press is logged first, then the capture is taken, and
    // whilePressed runs last, so the callback already finds the drag armed. isDoubleClick() is
    // asked here because it describes the press being handled.
    void onLButtonDown(std::int32_t x, std::int32_t y) override
    {
        log("ldown " + pos(x, y) + (mouseCursor->isDoubleClick() ? " double" : ""));
        if (captureShape) {
            mouseCursor->beginCapture(x, y, *captureShape);
        }
        if (whilePressed) {
            whilePressed();
        }
    }
    void onLButtonUp(std::int32_t x, std::int32_t y) override { log("lup " + pos(x, y)); }
    void onRButtonDown(std::int32_t x, std::int32_t y) override { log("rdown " + pos(x, y)); }
    void onRButtonUp(std::int32_t x, std::int32_t y) override { log("rup " + pos(x, y)); }
    void onMouseEnter() override { log("enter"); }
    void onMouseLeave() override { log("leave"); }
    void onCaptureEnd() override { log("captureend"); }
    void onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta) override
    {
        log("wheel " + std::to_string(delta));
    }
    // Asked while the dispatcher is still looking for the wheel's target, so the callback can
    // change other targets in the middle of the search. The answer is yes for every probe; what
    // sets a deaf one apart in the tests is the acceptWheel flag.
    bool acceptsWheel() override
    {
        if (whileAskedForWheel) {
            whileAskedForWheel();
        }
        return true;
    }
    bool onKeyDown(std::int32_t key) override
    {
        log("key " + std::to_string(key));
        return true;
    }
    // The code point is logged as a number, which keeps the journal plain ASCII even for Japanese
    // input.
    bool onChar(char32_t c) override
    {
        log("char " + std::to_string(static_cast<unsigned>(c)));
        return true;
    }
    void onKillFocus(WindowMouse*) override { log("killfocus"); }
    void onContextMenu(std::int32_t x, std::int32_t y) override { log("contextmenu " + pos(x, y)); }
    bool onDragOver(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override
    {
        log("dragover " + pos(x, y) + " " + std::to_string(drop.files.size()));
        return true;
    }
    bool onDrop(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override
    {
        // Logs the first file only and needs at least one in the drop; the number of files is
        // logged by onDragOver instead.
        log("drop " + pos(x, y) + " " + QString::fromStdWString(drop.files.at(0)).toStdString());
        return !refuseDrop;
    }
    void onDragLeave() override { log("dragleave"); }
    // A null colour means the pick ended without one, so the pointer is tested and not read.
    void onPickColor(const Window::PickedColor* color) override { log(color ? "picked" : "pick cancelled"); }
    void onMouseHover() override { log("hover"); }

    // Moves the target as a widget's layout does: the rectangle, then the report.
    void place(Window::WindowRect area)
    {
        area_ = area;
        rectChanged();
    }
    const std::string& name() const { return name_; }

    // When empty, a left press takes no capture, so the probe sees no drag.
    std::optional<CursorShape> captureShape;
    // When empty, the probe leaves the pointer shape alone on a move.
    std::optional<CursorShape> moveShape;
    // Takes the moves but not the drop, as a list that stops at a file nothing reads.
    bool refuseDrop = false;
    // Runs inside onLButtonDown, so whatever it does happens while the dispatcher is still
    // delivering the press.
    std::function<void()> whilePressed;
    std::function<void()> whileAskedForWheel;

private:
    static std::string pos(std::int32_t x, std::int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
    void log(const std::string& what) { note(name_ + ":" + what); }

    // Read by the dispatcher through the pointer handed to the base class, in window coordinates.
    Window::WindowRect area_;
    std::string name_;
};

// The window's own procedure: notes the input the dispatcher left to it.
class Leftovers final : public Platform::Ui::WindowHook {
public:
    // Only three kinds of message are noted. Tests also rely on the absence of a line: no
    // "window:lup" after a release means that the release was consumed before it got here.
    bool windowProc(Platform::Ui::Window& window, const Message& message) override
    {
        switch (message.type) {
        case MessageType::LButtonUp:
            note("window:lup");
            break;
        case MessageType::RButtonUp:
            note("window:rup");
            break;
        case MessageType::KeyDown:
            note("window:key " + std::to_string(message.key));
            break;
        default:
            break;
        }
        // Noted or not, every message goes on to the default handling, so the hook observes
        // without changing what the window does.
        return window.defaultProc(message);
    }
};

// A hold key's owner: notes when the key goes up.
class Holder final : public Window::WindowMouse {
public:
    using WindowMouse::WindowMouse;
    // The line carries no target name; tests count the entries to learn how many releases were
    // heard.
    void onHoldKeyRelease() override { note("released"); }
};

class MouseCursorTest : public testing::Test {
public:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    // Fixes the double-click time at 500 and the drag size at 4 by 4, so results do not depend on
    // the desktop the tests run on. The pauses in the tests are chosen around these values: 100
    // lies within the time and 600 beyond it.
    void SetUp() override
    {
        Platform::Ui::DesktopFacts facts;
        facts.doubleClickTime = 500;
        facts.dragWidth = 4;
        facts.dragHeight = 4;
        Platform::Ui::setDesktopFactsOverride(facts);
        journal = &calls;
        // The clock reads tick through the fixture, so for the dispatcher time stands still until
        // a test adds to tick.
        cursor().setClock([this] { return tick; });
        // Installed before the window is created and removed after it is destroyed, so it is there
        // for the window's whole life.
        Platform::Ui::setClassProcedure(&Window::WindowService::classProc);
        window = std::make_unique<Platform::Ui::Window>();
        window->setHook(&leftovers);
        window->resize(400, 300);
        window->show();
    }

    // Undoes SetUp from the inside out. The probes go first because they point to the window, and
    // the journal is detached last, so calls made while the targets and the window are torn down
    // still have a place to go.
    void TearDown() override
    {
        probes.clear();
        window.reset();
        Platform::Ui::setClassProcedure(nullptr);
        Platform::Ui::setDesktopFactsOverride(std::nullopt);
        journal = nullptr;
    }

    Window::MouseCursor& cursor() { return *System::Singleton<Window::MouseCursor>::getInstance(); }

    // The reference stays good while more probes are added, because the vector moves only the
    // owning pointers. It dangles once the probe is erased or probes is cleared.
    Probe& add(std::string name, Window::WindowRect area, int depth = 100)
    {
        probes.push_back(std::make_unique<Probe>(window.get(), std::move(name), area, depth));
        return *probes.back();
    }

    // sendEvent() delivers at once and does not take ownership, so events can live on the stack
    // and the journal is complete when this returns.
    void send(QEvent& event) { QApplication::sendEvent(window->widget(), &event); }
    // Follows Qt's convention that the held buttons include the one just pressed and no longer the
    // one just released. Moves report no held button even in the middle of a drag, so the drags in
    // these tests rest on the press the dispatcher remembers, not on the event.
    void mouse(QEvent::Type type, Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(x, y), window->widget()->mapToGlobal(QPointF(x, y)), button,
                          type == QEvent::MouseMove ? Qt::MouseButtons() : held, mods);
        send(event);
    }
    void move(int x, int y) { mouse(QEvent::MouseMove, Qt::NoButton, x, y); }
    void press(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, button, x, y);
    }
    void release(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, button, x, y);
    }
    // No time passes between press and release, nor between two clicks in a row. Tests add to tick
    // before a click that must not count as the second half of a double click.
    void click(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        press(x, y, button);
        release(x, y, button);
    }
    // The delta goes into the vertical angle delta, where 120 is one notch of an ordinary wheel;
    // the pixel delta stays zero.
    void wheel(int x, int y, int delta)
    {
        QWheelEvent event(QPointF(x, y), window->widget()->mapToGlobal(QPointF(x, y)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        send(event);
    }
    // Sends the press only. The text is what produces the character call: "a" gives "key 65"
    // followed by "char 97".
    void key(int qtKey, const QString& text = {})
    {
        QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        send(down);
    }

    // Only the calls of one kind, to keep rows short.
    std::vector<std::string> only(const std::string& word) const
    {
        // The match is a plain substring, so a short word can catch more than one kind: "lup"
        // keeps both "a:lup 20,20" and "window:lup", and "drag" would also keep "dragover". A
        // leading colon, as in ":move", keeps target names out of the match.
        std::vector<std::string> kept;
        for (const std::string& c : calls) {
            if (c.find(word) != std::string::npos) {
                kept.push_back(c);
            }
        }
        return kept;
    }

    // Declared first and therefore destroyed last, after the window and any targets that are left.
    System::Singleton<Window::MouseCursor> cursorHolder;
    std::uint64_t tick = 10000;
    std::vector<std::string> calls;
    // Declared before the window, which calls it as its hook, so it is destroyed after the window.
    Leftovers leftovers;
    std::unique_ptr<Platform::Ui::Window> window;
    std::vector<std::unique_ptr<Probe>> probes;
};

// Who gets a press among overlapping targets.
TEST_F(MouseCursorTest, PressGoesToTheTargetTheHitTestChooses)
{
    struct Row {
        const char* name;
        std::function<void(MouseCursorTest&)> build;
        Qt::MouseButton button;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"nearer centre wins at equal depth",
         [](MouseCursorTest& t) {
             // Distance is the sum of the horizontal and vertical way to the centre. From (90, 10)
             // the centre of a at (50, 50) is 40 + 40 = 80 away and that of b at (100, 50) is 10 +
             // 40 = 50, so b wins and hears x as 90 - 50 = 40.
             t.add("a", {0, 0, 100, 100});
             t.add("b", {50, 0, 100, 100});
         },
         Qt::LeftButton, {"b:ldown 40,10"}},
        {"the other one when its centre is nearer",
         [](MouseCursorTest& t) {
             // The centres (50, 50) and (130, 50) are both 80 away from (90, 10), so the earlier
             // registration decides and a gets the press.
             t.add("a", {0, 0, 100, 100});
             t.add("b", {80, 0, 100, 100});
         },
         Qt::LeftButton, {"a:ldown 90,10"}},
        {"greater depth wins however far its centre",
         [](MouseCursorTest& t) {
             t.add("panel", {0, 0, 400, 300}, 100);
             t.add("widget", {80, 0, 200, 200}, 201);
         },
         Qt::LeftButton, {"widget:ldown 10,10"}},
        {"a disabled widget on top blocks the press",
         [](MouseCursorTest& t) {
             t.add("panel", {0, 0, 400, 300}, 100);
             // A disabled target still takes part in the choice and wins by depth; the result is
             // then nobody, not the panel beneath it. An invisible one, as in the next row, is
             // skipped before the choice.
             t.add("widget", {0, 0, 200, 200}, 201).enabled = 0;
         },
         Qt::LeftButton, {}},
        {"an invisible widget on top is not there",
         [](MouseCursorTest& t) {
             t.add("panel", {0, 0, 400, 300}, 100);
             t.add("widget", {0, 0, 200, 200}, 201).visible = 0;
         },
         Qt::LeftButton, {"panel:ldown 90,10"}},
        {"right press passes a widget that does not take it",
         [](MouseCursorTest& t) {
             // A target that does not accept the right button is passed over in favour of the one
             // beneath, whereas a disabled one blocks it.
             t.add("panel", {0, 0, 400, 300}, 100).acceptRightButton = 1;
             t.add("widget", {0, 0, 200, 200}, 201);
         },
         Qt::RightButton, {"panel:rdown 90,10"}},
        {"right edge and bottom edge are outside",
         [](MouseCursorTest& t) { t.add("a", {0, 0, 90, 11}); }, Qt::LeftButton, {}},
    };
    // In the last row the rectangle is 90 wide and covers x from 0 to 89, so the click at x = 90
    // finds no target.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        probes.clear();
        row.build(*this);
        calls.clear();
        // Every row clicks the same point. Without this step the click would count as a double
        // click after the row before and be logged with "double".
        tick += 10000;
        click(90, 10, row.button);
        // Filtered to the presses, because a press at a new point is preceded by enter and move
        // entries.
        EXPECT_EQ(only("down"), row.expected);
    }
}

// The dispatcher times double clicks from the presses themselves.
TEST_F(MouseCursorTest, DoubleClickNeedsTheSamePointWithinTheTime)
{
    add("a", {0, 0, 200, 200});
    struct Row {
        const char* name;
        int secondX;
        std::uint64_t pause;
        bool doubleClick;
    };
    const Row rows[] = {
        {"same point soon", 50, 100, true},
        {"one pixel off", 51, 100, false},
        {"same point too late", 50, 600, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tick += 10000;
        calls.clear();
        click(50, 50);
        tick += row.pause;
        click(row.secondX, 50);
        // Has to be an assertion that stops the test, since the next line reads the second entry.
        ASSERT_EQ(only("ldown").size(), 2u);
        EXPECT_EQ(only("ldown")[1].find("double") != std::string::npos, row.doubleClick);
    }
    // A third press within the time of the first is again a double click.
    tick += 10000;
    calls.clear();
    click(50, 50);
    tick += 200;
    click(50, 50);
    // The presses come at 0, 200 and 400 ticks, so the third is still within 500 of the first and
    // not only of the second.
    tick += 200;
    click(50, 50);
    EXPECT_EQ(only("ldown"), (std::vector<std::string>{"a:ldown 50,50", "a:ldown 50,50 double",
                                                        "a:ldown 50,50 double"}));
}

// A drag starts only past the drag size or after the double-click time; its
// release is consumed only when it really moved.
TEST_F(MouseCursorTest, DragStartsPastItsThreshold)
{
    Probe& a = add("a", {10, 10, 200, 200});
    a.captureShape = CursorShape::SizeAll;
    press(50, 50);
    // Only 2 and 1 pixels from the press with no time gone by, so both conditions for a drag are
    // unmet. The captured shape shows all the same, as it depends on the press and not on the
    // drag.
    move(52, 51);
    EXPECT_TRUE(only("drag").empty());
    EXPECT_EQ(cursor().getAppliedCursor(), CursorShape::SizeAll);
    // 600 ticks exceed the double-click time, so the next move starts the drag although 3 pixels
    // are still less than the drag size.
    tick += 600;
    move(53, 51);
    move(53, 51);  // a repeated position goes nowhere
    EXPECT_EQ(only("drag"), (std::vector<std::string>{"a:drag 3,1"}));
    move(60, 70);
    release(60, 70);
    EXPECT_EQ(only("drag"), (std::vector<std::string>{"a:drag 3,1", "a:drag 10,20"}));
    EXPECT_TRUE(only("window:lup").empty()) << "a release after a real drag is consumed";
    EXPECT_EQ(only("captureend"), (std::vector<std::string>{"a:captureend"}));
    EXPECT_EQ(cursor().getAppliedCursor(), CursorShape::Arrow);
    EXPECT_EQ(window->widget()->cursor().shape(), Qt::ArrowCursor);

    // A plain click with a capture but no move: its release reaches the window.
    calls.clear();
    tick += 10000;
    // The target lies at (10, 10), so it hears the release as (20, 20). The window gets its copy
    // after the target, because a capture that never moved does not consume the release.
    click(30, 30);
    EXPECT_EQ(only("lup"), (std::vector<std::string>{"a:lup 20,20", "window:lup"}));
    // A move of the drag size at once starts the drag.
    calls.clear();
    tick += 10000;
    press(30, 30);
    // Exactly 4 pixels with no time gone by: the limit itself already counts as a drag.
    move(34, 30);
    release(34, 30);
    EXPECT_EQ(only("drag"), (std::vector<std::string>{"a:drag 4,0"}));
    EXPECT_TRUE(only("window:lup").empty());
}

// While a hidden-cursor drag runs the pointer goes back to where it was and the
// handler sees the horizontal way it went, growing.
TEST_F(MouseCursorTest, HiddenCursorDragPinsThePointer)
{
    Probe& a = add("a", {0, 0, 400, 300});
    a.captureShape = CursorShape::Hidden;
    const QPoint origin = window->widget()->mapToGlobal(QPoint(100, 100));
    // Events sent by the test do not move the real pointer, so it is put at the press point first;
    // the last check can then tell whether the dispatcher keeps it there.
    QCursor::setPos(origin);
    press(100, 100);
    EXPECT_EQ(cursor().getAppliedCursor(), CursorShape::Hidden);
    EXPECT_EQ(window->widget()->cursor().shape(), Qt::BlankCursor);
    tick += 600;
    // One pixel is below the drag size, so the 600 ticks start this drag. The later moves are each
    // measured from the pinned point and added up: 110 gives 10, then 115 adds 15 and gives 25.
    // The 1 from this move is not in the sum, and vertical movement is reported as 0.
    move(101, 100);  // passes the threshold: a normal drag message
    move(110, 105);
    move(115, 90);
    EXPECT_EQ(only("drag"), (std::vector<std::string>{"a:drag 1,0", "a:drag 10,0", "a:drag 25,0"}));
    EXPECT_EQ(QCursor::pos(), origin);
}

// A wheel gesture stays with its target; another one gets the wheel only after a pause.
TEST_F(MouseCursorTest, WheelStaysWithItsTargetDuringAGesture)
{
    add("a", {0, 0, 100, 100}).acceptWheel = 1;
    add("b", {200, 0, 100, 100}).acceptWheel = 1;
    add("deaf", {0, 200, 100, 100});
    wheel(50, 50, 120);
    tick += 100;
    // Over b but only 100 ticks into the gesture of a: the delta goes to neither of them. After
    // the pause of 600 ticks below, the same point reaches b.
    wheel(250, 50, -120);
    tick += 100;
    wheel(50, 50, 240);
    tick += 600;
    wheel(250, 50, -120);
    wheel(50, 250, 120);
    EXPECT_EQ(only("wheel"), (std::vector<std::string>{"a:wheel 120", "a:wheel 240", "b:wheel -120"}));
}

// A right click that ends text editing opens no context menu; without an edit it does.
TEST_F(MouseCursorTest, RightClickEndingAnEditOpensNoContextMenu)
{
    Probe& edit = add("edit", {0, 0, 100, 50}, 201);
    Probe& panel = add("panel", {0, 0, 400, 300}, 100);
    panel.acceptRightButton = 1;
    panel.acceptContextMenu = 1;
    cursor().takeFocus(&edit);
    EXPECT_TRUE(window->isInputMethodEnabled());
    // The press takes the focus from edit, which is why "killfocus" stands before "rdown" in the
    // journal. This first click leaves neither "window:rup" nor "contextmenu"; the second one
    // leaves both.
    click(200, 200, Qt::RightButton);
    EXPECT_FALSE(window->isInputMethodEnabled());
    tick += 10000;
    click(210, 200, Qt::RightButton);
    EXPECT_EQ(only(":"), (std::vector<std::string>{"panel:enter", "panel:move 200,200", "edit:killfocus",
                                                    "panel:rdown 200,200", "panel:move 210,200",
                                                    "panel:rdown 210,200", "window:rup",
                                                    "panel:contextmenu 210,200"}));
}

// With the focus on a text widget a key goes to it alone; without, the window's procedure has it.
TEST_F(MouseCursorTest, KeysGoToTheFocusAloneAndItsImeStringsToo)
{
    Probe& edit = add("edit", {0, 0, 100, 50});
    cursor().takeFocus(&edit);
    key(Qt::Key_A, "a");
    QInputMethodEvent ime;
    // A committed string arrives as one character call per character: 26085 and 26412 are the code
    // points of the two.
    ime.setCommitString(QString::fromUtf8("日本"));
    send(ime);
    cursor().killFocus(nullptr);
    key(Qt::Key_B, "b");
    EXPECT_EQ(calls, (std::vector<std::string>{"edit:key 65", "edit:char 97", "edit:char 26085", "edit:char 26412",
                                               "edit:killfocus", "window:key 66"}));
}

// A handler that pumps messages leaves the dispatcher inert for them; afterwards it works again.
TEST_F(MouseCursorTest, HandlerThatPumpsMessagesFindsNoTargetMeanwhile)
{
    Probe& a = add("a", {0, 0, 100, 100});
    add("b", {200, 0, 100, 100});
    // The events are posted, not sent, so they wait in the queue and are delivered by the nested
    // loop while the press of a is still being handled. Qt takes ownership of posted events, hence
    // the plain new.
    a.whilePressed = [this] {
        QEventLoop nested;
        QApplication::postEvent(window->widget(), new QMouseEvent(QEvent::MouseMove, QPointF(250, 50),
                                                                 window->widget()->mapToGlobal(QPointF(250, 50)),
                                                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier));
        QApplication::postEvent(window->widget(), new QMouseEvent(QEvent::MouseButtonPress, QPointF(250, 50),
                                                                 window->widget()->mapToGlobal(QPointF(250, 50)),
                                                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        // Ends the nested loop; without it exec() would not return and the test would hang.
        QTimer::singleShot(0, &nested, &QEventLoop::quit);
        nested.exec();
    };
    press(50, 50);
    a.whilePressed = nullptr;
    release(50, 50);
    EXPECT_EQ(only("b:"), std::vector<std::string>{});
    tick += 10000;
    click(250, 50);
    EXPECT_EQ(only("b:ldown"), (std::vector<std::string>{"b:ldown 50,50"}));
}

// The pointer shape a handler chooses is applied to every window of the class, and
// the default shape returns over nothing.
TEST_F(MouseCursorTest, TheChosenShapeIsAppliedToEveryWindow)
{
    // Gets no mouse event in this test, so a shape seen on it can only come from the dispatcher
    // setting it on all windows.
    Platform::Ui::Window other;
    add("splitter", {0, 0, 100, 100}).moveShape = CursorShape::SizeWE;
    move(50, 50);
    EXPECT_EQ(cursor().getAppliedCursor(), CursorShape::SizeWE);
    EXPECT_EQ(window->widget()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(other.widget()->cursor().shape(), Qt::SizeHorCursor);
    move(300, 50);
    EXPECT_EQ(only("leave"), (std::vector<std::string>{"splitter:leave"}));
    EXPECT_EQ(window->widget()->cursor().shape(), Qt::ArrowCursor);
    // The program's own shapes are bitmaps with their hot spot at (16, 9).
    cursor().setCursor(CursorShape::SplitWE);
    // In a handler the call to setCursor() is enough, as the move above shows. Here no message is
    // being handled, so the chosen shape is put on the windows explicitly.
    cursor().updateWindowCursor();
    const QCursor shown = window->widget()->cursor();
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown.hotSpot(), QPoint(16, 9));
    EXPECT_EQ(shown.bitmap().size(), QSize(32, 32));
}

// Resting on a target brings its hover message once; a move restarts the wait.
TEST_F(MouseCursorTest, RestingBringsTheHoverMessage)
{
    add("a", {0, 0, 100, 100});
    move(50, 50);
    EXPECT_TRUE(window->isHoverTracked());
    QElapsedTimer guard;
    guard.start();
    // The hover wait runs on Qt's real time, not on tick, so the loop has to pump events. The
    // limit of ten seconds turns a missing hover message into a failed check instead of an endless
    // loop.
    while (only("hover").empty() && guard.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(only("hover"), (std::vector<std::string>{"a:hover"}));
    EXPECT_FALSE(window->isHoverTracked());
}

// A popup takes the pointer from the window, which hears it leave; closed by a key, the popup
// gives it back where it was, without a move. The next press or move at that same point finds
// the target hovered again: a layer header's menu follows the row it hovers.
TEST_F(MouseCursorTest, ThePointerBackWhereItLeftIsHoveredAgain)
{
    struct Row {
        const char* name;
        std::function<void(MouseCursorTest&)> after;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"a right click", [](MouseCursorTest& t) { t.click(50, 50, Qt::RightButton); },
         {"a:leave", "a:enter", "a:move 50,50", "a:rdown 50,50", "window:rup", "a:contextmenu 50,50"}},
        {"a move", [](MouseCursorTest& t) { t.move(50, 50); }, {"a:leave", "a:enter", "a:move 50,50"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        probes.clear();
        Probe& a = add("a", {0, 0, 100, 100});
        a.acceptRightButton = 1;
        a.acceptContextMenu = 1;
        tick += 10000;
        // The row before ended at (50, 50), and a repeated position may be dropped as no move.
        // Going through (60, 60) makes the next line a real move, so each row starts with the
        // pointer known to be at (50, 50).
        move(60, 60);
        move(50, 50);
        calls.clear();
        QEvent leave(QEvent::Leave);
        // The leave has to make the dispatcher forget the last position as well as the hovered
        // target. If it kept the position, the next event at (50, 50) would look like no movement
        // and bring no enter.
        send(leave);
        row.after(*this);
        EXPECT_EQ(calls, row.expected);
        EXPECT_EQ(cursor().getHover(), &a);
    }
}

// A colour pick shows its cursor and ends with the next press: inside its own
// widget with no colour, and a right press cancels it.
TEST_F(MouseCursorTest, ColourPickEndsWithTheNextPress)
{
    Probe& picker = add("picker", {0, 0, 100, 100});
    picker.beginPickColor();
    EXPECT_EQ(window->widget()->cursor().shape(), Qt::BitmapCursor);
    move(20, 20);
    press(20, 20);
    picker.beginPickColor();
    press(30, 30, Qt::RightButton);
    // The colon is needed because the target's own name begins with "pick", so the bare word would
    // match all its entries.
    EXPECT_EQ(only(":pick"), (std::vector<std::string>{"picker:pick cancelled", "picker:pick cancelled"}));
    EXPECT_EQ(window->widget()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(cursor().getPickColorTarget(), nullptr);
}

// An opening modal window or popup and the window's deactivation end a drag at once.
TEST_F(MouseCursorTest, ModalWindowOrDeactivationEndsTheDrag)
{
    add("a", {0, 0, 100, 100}).captureShape = CursorShape::SizeAll;
    for (const QEvent::Type type : {QEvent::WindowBlocked, QEvent::WindowDeactivate, QEvent::Show}) {
        SCOPED_TRACE(type);
        calls.clear();
        tick += 10000;
        press(50, 50);
        EXPECT_EQ(window->widget()->cursor().shape(), Qt::SizeAllCursor);
        QMenu popup;
        // The first two rows send the event straight to the window. In the third the type is only
        // a marker: a real menu is opened, and its opening has to end the drag without any event
        // sent by the test.
        if (type == QEvent::Show) {
            // A popup opening elsewhere in the program.
            popup.addAction(QStringLiteral("item"));
            popup.popup(QPoint(0, 0));
        } else {
            QEvent event(type);
            send(event);
        }
        EXPECT_EQ(only("captureend"), (std::vector<std::string>{"a:captureend"}));
        EXPECT_EQ(cursor().getPressed(), nullptr);
        EXPECT_EQ(window->widget()->cursor().shape(), Qt::ArrowCursor);
        // The button goes up only after the checks, so the end of the capture cannot be credited
        // to the release, and the next row starts with no button down.
        release(50, 50);
    }
}

// A held key's target hears of its release; one held until the focus moves hears when it does.
TEST_F(MouseCursorTest, HoldKeyTargetHearsTheRelease)
{
    // The holder keeps the address of this rectangle, so it is declared first and outlives the
    // holder.
    Window::WindowRect area{0, 0, 10, 10};
    Holder holder(window.get(), &area, 100);
    Probe& edit = add("edit", {0, 0, 100, 50});
    // The codes are not Qt's: 17 is the one that the release of Qt::Key_Control matches below,
    // while the release of Shift leaves the hold in place.
    ASSERT_TRUE(cursor().setHoldKey(&holder, 17));
    EXPECT_FALSE(cursor().setHoldKey(&edit, 16)) << "one hold key at a time";
    QKeyEvent other(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    send(other);
    EXPECT_TRUE(only("released").empty());
    QKeyEvent control(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    send(control);
    EXPECT_EQ(only("released").size(), 1u);
    EXPECT_EQ(cursor().getHoldKeyTarget(), nullptr);

    cursor().takeFocus(&edit);
    ASSERT_TRUE(cursor().setHoldKey(&holder, Window::MouseCursor::kHoldUntilFocusMoves));
    // The click hits no target and so moves the focus away from edit, which ends this kind of hold
    // without any key event.
    click(300, 200);
    EXPECT_EQ(only("released").size(), 2u);
    EXPECT_EQ(only("killfocus"), (std::vector<std::string>{"edit:killfocus"}));

    // A null target drops the registration unheard, so the key's release reaches nobody.
    ASSERT_TRUE(cursor().setHoldKey(&holder, 17));
    // Succeeds although a key is held, unlike the attempt to register a second target above, and
    // the count of releases stays at 2.
    ASSERT_TRUE(cursor().setHoldKey(nullptr, 0));
    EXPECT_EQ(cursor().getHoldKeyTarget(), nullptr);
    send(control);
    EXPECT_EQ(only("released").size(), 2u);
}

// Files dragged over a window reach the target that takes drops; an empty drag reaches none.
TEST_F(MouseCursorTest, DropsReachTheTargetThatTakesThem)
{
    add("list", {0, 0, 100, 100}).acceptDrop = 1;
    add("deaf", {100, 0, 100, 100});
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.png")});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    send(enter);
    EXPECT_TRUE(enter.isAccepted());
    // Now over the target that takes no drops: the list hears the drag leave and the move is
    // refused. The drop that follows goes to the list straight away, with no drag move back over
    // it first.
    QDragMoveEvent over(QPoint(150, 50), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    send(over);
    EXPECT_FALSE(over.isAccepted());
    QDropEvent drop(QPointF(20, 30), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    send(drop);
    QMimeData text;
    text.setText("no file");
    QDragMoveEvent empty(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    send(empty);
    // The drop ends the drag: the target hears it leave.
    EXPECT_EQ(calls, (std::vector<std::string>{"list:dragover 50,50 1", "list:dragleave", "list:drop 20,30 /tmp/a.png",
                                               "list:dragleave"}));
}

// A drop the target refuses after taking the moves is answered as refused.
TEST_F(MouseCursorTest, ARefusedDropIsNotReportedAsTaken)
{
    add("list", {0, 0, 100, 100}).acceptDrop = 1;
    probes.back()->refuseDrop = true;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.png")});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    send(enter);
    QDragMoveEvent over(QPoint(40, 50), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    send(over);
    EXPECT_TRUE(over.isAccepted());
    QDropEvent drop(QPointF(40, 50), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    send(drop);
    // Both are checked because the source of the drag learns from the action whether its files
    // were taken; accepting the earlier moves must not carry over to the drop.
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);
    EXPECT_FALSE(drop.isAccepted());
}

// A destroyed target leaves no reference behind.
TEST_F(MouseCursorTest, DestroyedTargetIsForgotten)
{
    Probe& a = add("a", {0, 0, 100, 100});
    a.captureShape = CursorShape::SizeAll;
    cursor().takeFocus(&a);
    press(50, 50);
    // The probe is destroyed while it is pressed, focused, hovered and registered all at once. It
    // hears neither "captureend" nor "killfocus", since the journal ends with its press, and the
    // reference a must not be used from here on.
    probes.clear();
    EXPECT_EQ(cursor().getPressed(), nullptr);
    EXPECT_EQ(cursor().getFocus(), nullptr);
    EXPECT_EQ(cursor().getHover(), nullptr);
    EXPECT_TRUE(cursor().getMouseList().empty());
    move(60, 60);
    release(60, 60);
    EXPECT_EQ(only("a:"), (std::vector<std::string>{"a:enter", "a:move 50,50", "a:ldown 50,50"}));
}

// The activation that a press into an inactive window brings comes after the press: it leaves
// the hold the press took, which a later activation without a press ends when the key is up.
TEST_F(MouseCursorTest, AnActivationDuringAPressKeepsTheHoldKey)
{
    Window::WindowRect area{0, 0, 10, 10};
    Holder holder(window.get(), &area, 100);
    Probe& a = add("a", {0, 0, 100, 100});
    a.captureShape = CursorShape::SizeAll;
    a.whilePressed = [this, &holder] { cursor().setHoldKey(&holder, 17); };
    press(50, 50);
    QEvent activate(QEvent::WindowActivate);
    // Sent while the button is still down, so the hold taken in the press handler has to survive
    // it.
    send(activate);
    EXPECT_TRUE(only("released").empty());
    EXPECT_EQ(cursor().getHoldKeyTarget(), &holder);
    release(50, 50);
    // The button is up now and no Control press was ever sent, so this activation finds the key up
    // and ends the hold.
    send(activate);
    EXPECT_EQ(only("released").size(), 1u) << "Control is up";
    EXPECT_EQ(cursor().getHoldKeyTarget(), nullptr);
}

// Targets that change between two moves: the second move goes where a lookup over the
// targets as they now are sends it.
TEST_F(MouseCursorTest, TheHitTestFollowsTargetsThatChangeBetweenMoves)
{
    Platform::Ui::Window other;
    struct Row {
        const char* name;
        std::function<void(MouseCursorTest&)> build;
        std::function<void(MouseCursorTest&)> change;
        const char* before;
        const char* after;
    };
    const auto probe = [](MouseCursorTest& t, const std::string& name) -> Probe& {
        for (const auto& p : t.probes) {
            if (p->name() == name) {
                return *p;
            }
        }
        // Throws instead of returning nothing, so a wrong name in a row fails with a message
        // rather than by reading through a null pointer.
        throw std::logic_error("no probe " + name);
    };
    const auto panelAndWidget = [](Window::WindowRect widget) {
        // The rectangle is captured by value because the builder runs long after this call has
        // returned.
        return [widget](MouseCursorTest& t) {
            t.add("panel", {0, 0, 400, 300}, 100);
            t.add("widget", widget, 201);
        };
    };
    // Covers 40 to 89 both ways and so contains both pointer positions, (50, 50) and (60, 60);
    // away contains neither.
    const Window::WindowRect under{40, 40, 50, 50};
    const Window::WindowRect away{200, 200, 50, 50};
    const std::vector<Row> rows = {
        {"moved under the pointer", panelAndWidget(away),
         [&](MouseCursorTest& t) { probe(t, "widget").place(under); }, "panel", "widget"},
        {"moved away from the pointer", panelAndWidget(under),
         [&](MouseCursorTest& t) { probe(t, "widget").place(away); }, "widget", "panel"},
        {"grown under the pointer", panelAndWidget({0, 0, 20, 20}),
         [&](MouseCursorTest& t) { probe(t, "widget").place({0, 0, 100, 100}); }, "panel", "widget"},
        {"shrunk away from the pointer", panelAndWidget({0, 0, 100, 100}),
         [&](MouseCursorTest& t) { probe(t, "widget").place({0, 0, 20, 20}); }, "widget", "panel"},
        {"moved far beyond every other target", panelAndWidget(away),
         [&](MouseCursorTest& t) { probe(t, "widget").place({5000, -7000, 10, 10}); }, "panel", "panel"},
        {"a far target moved back under the pointer",
         [](MouseCursorTest& t) {
             t.add("panel", {0, 0, 400, 300}, 100);
             t.add("widget", {-90000, 90000, 10, 10}, 201);
         },
         [&](MouseCursorTest& t) { probe(t, "widget").place(under); }, "panel", "widget"},
        {"placed where its far edge leaves the 32-bit range", panelAndWidget(away),
         [&](MouseCursorTest& t) { probe(t, "widget").place({2147483600, 0, 100, 100}); }, "panel", "panel"},
        {"back from beyond the 32-bit range",
         [](MouseCursorTest& t) {
             t.add("panel", {0, 0, 400, 300}, 100);
             // 2147483600 + 100 is 2147483700, beyond the 32-bit maximum of 2147483647, so a far
             // edge computed in 32 bits would overflow.
             t.add("widget", {2147483600, 0, 100, 100}, 201);
         },
         [&](MouseCursorTest& t) { probe(t, "widget").place(under); }, "panel", "widget"},
        {"hidden", panelAndWidget(under), [&](MouseCursorTest& t) { probe(t, "widget").visible = 0; }, "widget",
         "panel"},
        {"shown",
         [](MouseCursorTest& t) {
             t.add("panel", {0, 0, 400, 300}, 100);
             // Visibility, enabling, depth and window are assigned directly in these rows, with no
             // rectChanged() after them as place() has, and the next hit test still has to honour
             // them.
             t.add("widget", {40, 40, 50, 50}, 201).visible = 0;
         },
         [&](MouseCursorTest& t) { probe(t, "widget").visible = 1; }, "panel", "widget"},
        {"disabled", panelAndWidget(under), [&](MouseCursorTest& t) { probe(t, "widget").enabled = 0; }, "widget",
         ""},
        {"moved to another window", panelAndWidget(under),
         [&](MouseCursorTest& t) { probe(t, "widget").window = &other; }, "widget", "panel"},
        {"moved into this window",
         [&](MouseCursorTest& t) {
             t.add("panel", {0, 0, 400, 300}, 100);
             t.add("widget", {40, 40, 50, 50}, 201).window = &other;
         },
         [&](MouseCursorTest& t) { probe(t, "widget").window = t.window.get(); }, "panel", "widget"},
        {"removed", panelAndWidget(under),
         [](MouseCursorTest& t) {
             std::erase_if(t.probes, [](const auto& p) { return p->name() == "widget"; });
         },
         "widget", "panel"},
        {"added under the pointer", panelAndWidget(away),
         [](MouseCursorTest& t) { t.add("late", {40, 40, 50, 50}, 201); }, "panel", "late"},
        {"sunk below the panel", panelAndWidget(under),
         [&](MouseCursorTest& t) { probe(t, "widget").depth = 50; }, "widget", "panel"},
        // Equal rectangles at equal depth: the earlier registration wins, and removing a target
        // moves the last registration into its place.
        {"a removal reorders a tie",
         [](MouseCursorTest& t) {
             // The list runs first, a, b. When first goes, b as the last one moves into its place
             // and the list runs b, a, so the tie that a used to win now goes to b.
             t.add("first", {300, 250, 10, 10});
             t.add("a", {0, 0, 120, 120});
             t.add("b", {0, 0, 120, 120});
         },
         [](MouseCursorTest& t) {
             std::erase_if(t.probes, [](const auto& p) { return p->name() == "first"; });
         },
         "a", "b"},
        {"a tie broken by moving the other centre nearer",
         [](MouseCursorTest& t) {
             // At first both centres are at (70, 70) and the earlier a wins. Then b has its centre
             // at (60, 60), right under the second pointer position, while a is 10 + 10 = 20 away.
             t.add("a", {0, 0, 140, 140});
             t.add("b", {0, 0, 140, 140});
         },
         [&](MouseCursorTest& t) { probe(t, "b").place({10, 10, 100, 100}); }, "a", "b"},
    };
    const auto hovered = [this]() -> std::string {
        for (const auto& p : probes) {
            if (p.get() == cursor().getHover()) {
                return p->name();
            }
        }
        // An empty name stands for no hovered probe, which is what the row with the disabled
        // widget expects.
        return "";
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        probes.clear();
        row.build(*this);
        move(50, 50);
        EXPECT_EQ(hovered(), row.before);
        row.change(*this);
        calls.clear();
        // A different point from the first move, because a repeated position could be dropped
        // before any lookup takes place.
        move(60, 60);
        EXPECT_EQ(hovered(), row.after);
        const std::vector<std::string> moves = only(":move");
        if (*row.after == '\0') {
            EXPECT_TRUE(moves.empty());
        } else {
            // The handler gets coordinates relative to the rectangle as it is after the change: a
            // widget moved to (40, 40) has to log "widget:move 20,20".
            EXPECT_EQ(moves, (std::vector<std::string>{std::string(row.after) + ":move " +
                                                       std::to_string(60 - probe(*this, row.after).rect->x) + "," +
                                                       std::to_string(60 - probe(*this, row.after).rect->y)}));
        }
    }
}

// A target asked during a hit test may move another: the targets after it are looked at as
// they are by then.
TEST_F(MouseCursorTest, ATargetMovedDuringTheHitTestIsSeenWhereItWentTo)
{
    Probe& panel = add("panel", {0, 0, 400, 300}, 100);
    Probe& late = add("late", {200, 200, 50, 50}, 201);
    panel.acceptWheel = 1;
    late.acceptWheel = 1;
    // The panel is registered first and so is asked first. Its answer moves late under the
    // pointer, and late, being deeper, must win; a search that had noted all rectangles beforehand
    // would give the wheel to the panel.
    panel.whileAskedForWheel = [&late] { late.place({40, 40, 50, 50}); };
    wheel(50, 50, 120);
    EXPECT_EQ(only("wheel"), (std::vector<std::string>{"late:wheel 120"}));
}

// A control that draws nothing.
class Widget final : public Window::WindowControl {
public:
    Widget(Window::WindowControlList* list, Window::WindowRect layout)
        : WindowControl(list, layout.x, layout.y, layout.width, layout.height)
    {
    }
    void procPaint() override {}
};

// Widgets laid out by their list: a layout that moves them moves where they are hit.
TEST_F(MouseCursorTest, LaidOutWidgetsAreHitWhereTheLayoutPutThem)
{
    // The list keeps the addresses of area and clip, so a row changes the layout by writing to
    // them and calling updateRect(). For the same reason a Lists object must not be copied.
    struct Lists {
        Window::WindowRect area;
        Window::WindowRect clip{0, 0, 400, 300};
        Window::WindowControlList list{nullptr, &area, &clip, 150};
    };
    struct Row {
        const char* name;
        Window::WindowRect area;
        std::function<void(Lists&, Widget&)> change;
        bool before;
        bool after;
    };
    // The widget lies 20 pixels into the area, 20 pixels a side; the pointer goes to (50, 50), then (55, 55).
    const std::vector<Row> rows = {
        {"the panel moves it under the pointer", {100, 100, 200, 100},
         [](Lists& l, Widget&) {
             // The widget moves from 120..139 to 40..59 in both directions, so it misses the first
             // pointer position and contains the second.
             l.area = {20, 20, 200, 100};
             l.list.updateRect();
         },
         false, true},
        {"the panel moves it away", {20, 20, 200, 100},
         [](Lists& l, Widget&) {
             l.area = {100, 100, 200, 100};
             l.list.updateRect();
         },
         true, false},
        {"scrolled under the pointer", {20, 80, 200, 100},
         [](Lists& l, Widget&) {
             // Its top is at 80 + 20 = 100 before and at 100 - 50 = 50 after, which puts y = 55
             // inside.
             l.list.scrollY = 50;
             l.list.updateRect();
         },
         false, true},
        {"clipped away by a shrinking clip", {20, 20, 200, 100},
         [](Lists& l, Widget&) {
             // The widget covers 40 to 59 but the clip ends at 45, so the point (55, 55) is no
             // longer on the part that can be hit.
             l.clip = {0, 0, 45, 45};
             l.list.updateRect();
         },
         true, false},
        {"taken out of the layout", {20, 20, 200, 100}, [](Lists&, Widget& widget) { widget.hideFromLayout(); },
         true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        probes.clear();
        add("panel", {0, 0, 400, 300}, 100);
        Lists lists;
        lists.area = row.area;
        lists.list.updateRect();
        // Declared after lists, so it is destroyed before the list it belongs to.
        Widget widget(&lists.list, {20, 20, 20, 20});
        // A hit test considers only targets of the window it is asked about, so without this the
        // widget would not be found.
        widget.window = window.get();
        move(50, 50);
        EXPECT_EQ(cursor().getHover() == &widget, row.before);
        row.change(lists, widget);
        move(55, 55);
        EXPECT_EQ(cursor().getHover() == &widget, row.after);
        EXPECT_EQ(cursor().getHover() == probes.front().get(), !row.after);
        // Takes the pointer off the widget while it still exists; the end of the loop body
        // destroys it.
        move(0, 0);
    }
}

// Many targets added, moved, hidden and removed at random: each move goes where the rules
// choose among the targets as they are, registration order breaking ties.
TEST_F(MouseCursorTest, RandomChangesAgreeWithAFreshLookup)
{
    // The fixed seed makes a failing step come up again on the next run.
    std::mt19937 random(7);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto randomRect = [&]() {
        // Width and height go down to -5 and positions down to -20, so rectangles without area and
        // ones partly outside the window can occur too.
        return Window::WindowRect{pick(-20, 390), pick(-20, 290), pick(-5, 120), pick(-5, 90)};
    };
    // The rules written as a plain scan in registration order, against which the dispatcher is
    // measured. The strict comparison of distances keeps the earlier target on a tie. Enabling is
    // looked at only at the end, so a disabled winner gives nobody rather than the next best.
    const auto expected = [this](int x, int y) -> Window::WindowMouse* {
        Window::WindowMouse* best = nullptr;
        std::int32_t bestDistance = 0;
        for (Window::WindowMouse* m : cursor().getMouseList()) {
            const Window::WindowRect& r = *m->rect;
            if (m->window != window.get() || !m->visible || !r.contains(x, y)) {
                continue;
            }
            const std::int32_t distance = std::abs(r.x + r.width / 2 - x) + std::abs(r.y + r.height / 2 - y);
            if (best == nullptr || m->depth > best->depth || (m->depth == best->depth && distance < bestDistance)) {
                best = m;
                bestDistance = distance;
            }
        }
        return best != nullptr && best->enabled ? best : nullptr;
    };
    for (int i = 0; i < 40; ++i) {
        // Only four depths for forty targets, so equal depths are frequent and the distance rule
        // is exercised.
        add("p" + std::to_string(i), randomRect(), 100 + pick(0, 3));
    }
    int serial = 40;
    int lastX = -1;
    for (int step = 0; step < 3000; ++step) {
        // One change is followed by three moves, the last two of them over unchanged targets.
        if (step % 3 == 0) {
            Probe& p = *probes[static_cast<std::size_t>(pick(0, static_cast<int>(probes.size()) - 1))];
            switch (pick(0, 5)) {
            case 0:
                p.place(randomRect());
                break;
            case 1:
                p.visible ^= 1;
                break;
            case 2:
                p.depth = 100 + pick(0, 3);
                break;
            case 3:
                p.enabled = pick(0, 4) != 0 ? 1 : 0;
                break;
            case 4:
                // Never goes below ten probes, so the random index above always has a valid range.
                // After the erase p refers to a destroyed probe and is not used again.
                if (probes.size() > 10) {
                    std::erase_if(probes, [&p](const auto& q) { return q.get() == &p; });
                }
                break;
            default:
                add("p" + std::to_string(serial++), randomRect(), 100 + pick(0, 3));
                break;
            }
        }
        int x = pick(0, 399);
        // Makes x differ from the last step, since a repeated position could be dropped and leave
        // the hover from before the change. The remainder wraps 399 round to 0.
        if (x == lastX) {
            x = (x + 1) % 400;
        }
        lastX = x;
        const int y = pick(0, 299);
        Window::WindowMouse* const wanted = expected(x, y);
        move(x, y);
        ASSERT_EQ(cursor().getHover(), wanted) << "step " << step << " at " << x << "," << y;
        // The direct lookup has to agree as well as the hover that the move produced. Assertions
        // stop at the first disagreement, because later steps would only repeat it.
        ASSERT_EQ(cursor().hitTest(window.get(), x, y), wanted) << "step " << step;
    }
}

}  // namespace

}  // namespace mouse_cursor_test
