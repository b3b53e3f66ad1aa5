/*
 * Sends Qt events to a real window and compares the messages that reach its hook, written as short
 * strings, with the expected ones. The fixture installs a recorder as the hook before a test sends
 * anything, and the recorder keeps a text for the messages that matter here. The large table
 * covers single events; its rows share one window, so their order is part of the test. The later
 * tests cover pixel scaling, characters dropped by a handler and repeats dropped by their time
 * stamps. The scaling test calls the translation function directly, without going through the
 * window.
 */
#include "platform/ui/EventTranslation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QtApplication.h"
#include "platform/ui/Window.h"

namespace {

using Platform::Ui::Message;
using Platform::Ui::MessageType;

// Writes only the fields that matter for a type, so an expected sequence can be a plain list of
// strings and a mismatch can be read straight from the test output. The repeat flag is written for
// KeyDown alone.
std::string describe(const Message& m)
{
    // The leading space joins the position to the word before it: x 5 and y 6 after "LDown" read
    // "LDown 5,6".
    auto at = [&] { return " " + std::to_string(m.x) + "," + std::to_string(m.y); };
    switch (m.type) {
    case MessageType::KeyDown:
        return "KeyDown " + std::to_string(m.key) + (m.repeat ? " repeat" : "");
    case MessageType::KeyUp:
        return "KeyUp " + std::to_string(m.key);
    case MessageType::SysKeyDown:
        return "SysKeyDown " + std::to_string(m.key);
    case MessageType::SysKeyUp:
        return "SysKeyUp " + std::to_string(m.key);
    case MessageType::Char:
        // The character is printed as its number, so 'a' reads "Char 97" and U+1F600 reads "Char
        // 128512".
        return "Char " + std::to_string(static_cast<unsigned>(m.character));
    case MessageType::SysChar:
        return "SysChar " + std::to_string(static_cast<unsigned>(m.character));
    case MessageType::MouseWheel:
        return "Wheel " + std::to_string(m.delta) + at();
    case MessageType::MouseMove:
        return "Move" + at();
    case MessageType::LButtonDown:
        return "LDown" + at();
    case MessageType::LButtonUp:
        return "LUp" + at();
    case MessageType::RButtonDown:
        return "RDown" + at();
    case MessageType::RButtonUp:
        return "RUp" + at();
    case MessageType::ContextMenu:
        return "ContextMenu" + at();
    case MessageType::ImeStartComposition:
        return "ImeStart";
    case MessageType::ImeComposition:
        // The wide text goes through QString to UTF-8, the form the table's expected string is
        // written in.
        return "ImeString " + QString::fromStdWString(m.text).toStdString();
    default:
        // A type without a case still yields a text, so an unexpected message fails the comparison
        // instead of going unnoticed.
        return "other " + std::to_string(static_cast<unsigned>(m.type));
    }
}

// Records what the window's procedure gets; handles nothing, so the default procedure runs.
class Recorder final : public Platform::Ui::WindowHook {
public:
    bool windowProc(Platform::Ui::Window&, const Message& message) override
    {
        // Messages about geometry, activation, focus loss and the pointer leaving stay out of the
        // record, so their arrival cannot upset a comparison. They do not reach onMessage either.
        switch (message.type) {
        case MessageType::WindowPosChanged:
        case MessageType::Size:
        case MessageType::Activate:
        case MessageType::KillFocus:
        case MessageType::MouseLeave:
            return false;
        default:
            break;
        }
        // Recorded before the callback runs, so a message stands ahead of any others that its
        // callback brings about.
        seen.push_back(describe(message));
        // Calling an empty std::function throws, and the table test sets no callback.
        if (onMessage) {
            onMessage(message);
        }
        return false;
    }
    std::vector<std::string> seen;
    // Lets a test act while the window is still in the middle of handling a message, which the
    // discard and repeat tests depend on.
    std::function<void(const Message&)> onMessage;
};

// Gives each test a fresh window and recorder, since googletest builds a new fixture object for
// every test.
class EventTranslationTest : public testing::Test {
protected:
    // Qt needs an application object before the first widget is created, so this runs ahead of
    // every SetUp.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void SetUp() override
    {
        window = std::make_unique<Platform::Ui::Window>();
        window->setHook(&recorder);
        // Large enough to hold the positions used in the table, the farthest being 30,40.
        window->resize(200, 100);
    }

    // sendEvent delivers at once and does not take ownership, so the messages are recorded by the
    // time this returns and the event may live on the stack.
    void send(QEvent& event) { QApplication::sendEvent(window->widget(), &event); }

    // Declared before window and therefore destroyed after it, so the hook is still alive for
    // anything the window delivers while it is being destroyed.
    Recorder recorder;
    std::unique_ptr<Platform::Ui::Window> window;
};

// One case of the table. The event is a factory, so each one is built just before it is sent and
// different event classes fit one column. An empty expected list means that no message may be
// recorded.
struct Row {
    const char* name;
    std::function<std::unique_ptr<QEvent>()> event;
    std::vector<std::string> expected;
};

// The typed text is separate from the key code, so a row that leaves it empty tests the key
// message alone, and a row can pair a key with a character it does not normally type.
std::unique_ptr<QEvent> key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text = {},
                            bool repeat = false)
{
    return std::make_unique<QKeyEvent>(type, qtKey, modifiers, text, repeat);
}

// The point serves as both local and global position, whatever place the window has on the screen.
std::unique_ptr<QEvent> mouse(QEvent::Type type, Qt::MouseButton button, QPointF at)
{
    // Qt reports the buttons held after the event: a press or double click includes its own
    // button, a release no longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    return std::make_unique<QMouseEvent>(type, at, at, button, held, Qt::NoModifier);
}

// Only the angle varies; the pixel delta stays empty. The vertical part becomes the message's
// delta, so 120 gives "Wheel 120 30,40", while a purely horizontal angle gives nothing.
std::unique_ptr<QEvent> wheel(QPoint angle)
{
    return std::make_unique<QWheelEvent>(QPointF(30, 40), QPointF(30, 40), QPoint(), angle, Qt::NoButton,
                                         Qt::NoModifier, Qt::NoScrollPhase, false);
}

// Each toolkit event, sent to a window, and the messages its procedure receives.
TEST_F(EventTranslationTest, EventsBecomeTheirMessages)
{
    // The keypad modifier selects a different key number: 5 on the keypad gives 101, while 7 on
    // the main keys gives 55, its ASCII code. A shifted symbol gives the key beneath it, so an
    // asterisk with Shift gives 56, the code of '8'. Key and character are separate: F with Alt
    // gives key 70 and character 102.
    const std::vector<Row> rows = {
        {"letter with its character", [] { return key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"); },
         {"KeyDown 65", "Char 97"}},
        {"digit", [] { return key(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7"); }, {"KeyDown 55", "Char 55"}},
        {"keypad digit", [] { return key(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, "5"); },
         {"KeyDown 101", "Char 53"}},
        {"keypad plus", [] { return key(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, "+"); },
         {"KeyDown 107", "Char 43"}},
        {"keypad divide", [] { return key(QEvent::KeyPress, Qt::Key_Slash, Qt::KeypadModifier); }, {"KeyDown 111"}},
        {"keypad point", [] { return key(QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier); }, {"KeyDown 110"}},
        {"keypad home without num lock", [] { return key(QEvent::KeyPress, Qt::Key_Home, Qt::KeypadModifier); },
         {"KeyDown 36"}},
        {"plus on the main keys", [] { return key(QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier); },
         {"KeyDown 187"}},
        {"shifted digit keeps its key", [] { return key(QEvent::KeyPress, Qt::Key_Asterisk, Qt::ShiftModifier); },
         {"KeyDown 56"}},
        {"semicolon", [] { return key(QEvent::KeyPress, Qt::Key_Semicolon, Qt::NoModifier); }, {"KeyDown 186"}},
        {"grave's shifted tilde", [] { return key(QEvent::KeyPress, Qt::Key_AsciiTilde, Qt::ShiftModifier); },
         {"KeyDown 192"}},
        {"shifted bracket", [] { return key(QEvent::KeyPress, Qt::Key_BraceLeft, Qt::ShiftModifier); },
         {"KeyDown 219"}},
        {"backslash", [] { return key(QEvent::KeyPress, Qt::Key_Backslash, Qt::NoModifier); }, {"KeyDown 220"}},
        {"double quote", [] { return key(QEvent::KeyPress, Qt::Key_QuoteDbl, Qt::ShiftModifier); },
         {"KeyDown 222"}},
        {"F1", [] { return key(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier); }, {"KeyDown 112"}},
        {"F12", [] { return key(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier); }, {"KeyDown 123"}},
        {"F10 is a system key", [] { return key(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier); },
         {"SysKeyDown 121"}},
        {"Alt combination is a system key", [] { return key(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, "f"); },
         {"SysKeyDown 70", "SysChar 102"}},
        {"Alt's own release", [] { return key(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier); },
         {"SysKeyUp 18"}},
        {"shift", [] { return key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier); }, {"KeyDown 16"}},
        {"control", [] { return key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier); }, {"KeyDown 17"}},
        {"arrow", [] { return key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier); }, {"KeyDown 37"}},
        {"delete has no character", [] { return key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, "\x7f"); },
         {"KeyDown 46"}},
        {"return's character", [] { return key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"); },
         {"KeyDown 13", "Char 13"}},
        {"key up", [] { return key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"); }, {"KeyUp 65"}},
        {"a repeat's release keeps the key down",
         [] { return key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true); }, {}},
        {"a key outside the table", [] { return key(QEvent::KeyPress, Qt::Key_LaunchMail, Qt::NoModifier); }, {}},
        {"a letter outside the table still types",
         [] { return key(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("é")); }, {"Char 233"}},
        {"its release types nothing",
         [] { return key(QEvent::KeyRelease, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("é")); }, {}},
        {"with Ctrl it types nothing",
         [] { return key(QEvent::KeyPress, Qt::Key_Eacute, Qt::ControlModifier, QString::fromUtf8("é")); }, {}},
        {"code point beyond the basic plane",
         [] { return key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString::fromUcs4(U"\U0001F600")); },
         {"KeyDown 65", "Char 128512"}},
        {"wheel away", [] { return wheel(QPoint(0, 120)); }, {"Wheel 120 30,40"}},
        {"wheel towards", [] { return wheel(QPoint(0, -240)); }, {"Wheel -240 30,40"}},
        {"sideways wheel", [] { return wheel(QPoint(120, 0)); }, {}},
        {"double click is a press", [] { return mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, {5, 6}); },
         {"LDown 5,6"}},
        {"right release, left alone, opens the context menu",
         [] { return mouse(QEvent::MouseButtonRelease, Qt::RightButton, {7, 8}); }, {"RUp 7,8", "ContextMenu 7,8"}},
        {"the toolkit's own mouse context menu",
         [] { return std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, QPoint(3, 4)); }, {}},
        {"the menu key's context menu",
         [] { return std::make_unique<QContextMenuEvent>(QContextMenuEvent::Keyboard, QPoint(3, 4)); },
         {"ContextMenu 3,4"}},
        {"finished composition",
         [] {
             auto e = std::make_unique<QInputMethodEvent>();
             // A commit without any preedit before it gives the text message alone, with no
             // ImeStart.
             e->setCommitString(QString::fromUtf8("日本"));
             return e;
         },
         {"ImeString 日本"}},
    };
    for (const Row& row : rows) {
        // Names the row in a failure, since all rows share one assertion.
        SCOPED_TRACE(row.name);
        // Without this, a row would also be compared against the texts of the rows before it.
        recorder.seen.clear();
        auto event = row.event();
        send(*event);
        // EXPECT lets the loop go on, so one failing row does not hide the others.
        EXPECT_EQ(recorder.seen, row.expected);
    }
}

// Positions are device pixels: logical ones times the pixel ratio.
TEST_F(EventTranslationTest, PositionsScaleWithThePixelRatio)
{
    Platform::Ui::TranslationState state;
    std::vector<Message> out;
    QMouseEvent move(QEvent::MouseMove, QPointF(10.5, 3.25), QPointF(10.5, 3.25), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // With a ratio of 2.0, x is 10.5 * 2 = 21 and y is 3.25 * 2 = 6.5, which is expected as 6.
    Platform::Ui::translateEvent(move, 2.0, state, out);
    // Stops the test before out[0] is read from an empty vector.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(describe(out[0]), "Move 21,6");
}

// A handler that takes the key whole keeps its characters from coming.
TEST_F(EventTranslationTest, DiscardedCharactersDoNotCome)
{
    // Runs inside the handling of the key-down, before that key's character is delivered.
    // Discarding there keeps "Char 98" away, while C, sent afterwards, still gets its character:
    // the discard does not reach later keys.
    recorder.onMessage = [](const Message& m) {
        if (m.type == MessageType::KeyDown && m.key == 'B') {
            Platform::Ui::discardCharMessages();
        }
    };
    QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    send(b);
    QKeyEvent c(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
    send(c);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"KeyDown 66", "KeyDown 67", "Char 99"}));
}

// A repeat stamped while the previous key-down of its key was still being handled
// waited in the queue and is dropped; a later one comes.
TEST_F(EventTranslationTest, RepeatQueuedDuringItsKeysHandlerIsDropped)
{
    recorder.onMessage = [](const Message& m) {
        // Only first presses are slow; a slow repeat would widen the span in which the next repeat
        // counts as stale.
        if (m.type == MessageType::KeyDown && !m.repeat) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    };
    // The events are sent back to back, so the stamps, not the moment of sending, tell when a key
    // was struck.
    auto stamped = [](bool repeat, int key, std::uint64_t time) {
        auto e = std::make_unique<QKeyEvent>(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        e->setTimestamp(time);
        return e;
    };
    // Stamped 1000 and handled for at least 30 ms, so the span runs to about 1030. The repeat
    // stamped 1010 falls inside it and must not show up.
    send(*stamped(false, Qt::Key_Down, 1000));
    send(*stamped(true, Qt::Key_Down, 1010));
    send(*stamped(true, Qt::Key_Up, 1010));  // another key's repeat is not its duplicate
    // Far beyond 1030, so a sleep that lasts longer than asked does not make this repeat look
    // stale.
    send(*stamped(true, Qt::Key_Down, 5000));
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"KeyDown 40", "KeyDown 38 repeat", "KeyDown 40 repeat"}));
}

}  // namespace
