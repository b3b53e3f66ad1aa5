/*
 * Tests how toolkit events become window-style messages and how those messages travel from a
 * control through subclasses and item hooks to the dialog. The first test calls the translation
 * directly; the later ones send events to live controls, where a true result from a procedure,
 * hook or handler means the message is consumed. Tests that run a dialog install a driver before
 * create(), because the item's hwnd is used from inside that driver, while the window is open.
 * Each driver must close the window itself, with 6 to accept or 2 to cancel, before the results
 * are checked.
 */
#include "dialog/Subclass.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "DialogFixture.h"
#include "dialog/DialogItemKinds.h"
#include "dialog/DialogTemplate.h"
#include "platform/ui/dialog/DialogWindow.h"

// After the program's headers: the toolkit defines words they use.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

using namespace Platform::Ui;

// Each toolkit event a control receives and the message it stands for.
TEST(ControlEventTranslationTest, EventsBecomeTheirMessages)
{
    struct Case {
        const char* name;
        std::unique_ptr<QEvent> event;
        std::uint32_t message;
        int key;
        int delta;
    };
    const QPointF at(3, 3);
    // Case owns its event through a unique_ptr and so cannot be copied. An initializer list would
    // need copies, hence the separate push_back calls.
    std::vector<Case> cases;
    cases.push_back({"focus in", std::make_unique<QFocusEvent>(QEvent::FocusIn), kWmSetFocus, 0, 0});
    cases.push_back({"focus out", std::make_unique<QFocusEvent>(QEvent::FocusOut), kWmKillFocus, 0, 0});
    cases.push_back({"key", std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier), kWmKeyDown,
                     'S', 0});
    // Holding Alt selects the system variant of the key message; the key value itself is the same
    // letter code.
    cases.push_back({"alt key", std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier),
                     kWmSysKeyDown, 'F', 0});
    // Letters have the same value in Qt as their character code, but Qt::Key_Tab does not, so the
    // expected 9 proves that special keys are mapped.
    cases.push_back({"key up", std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier),
                     kWmKeyUp, 9, 0});
    cases.push_back({"alt key up", std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_F, Qt::AltModifier),
                     kWmSysKeyUp, 'F', 0});
    cases.push_back({"left press",
                     std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                                                   Qt::NoModifier),
                     kWmLButtonDown, 0, 0});
    cases.push_back({"right release",
                     std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, at, at, Qt::RightButton, Qt::NoButton,
                                                   Qt::NoModifier),
                     kWmRButtonUp, 0, 0});
    // The middle button has no message of its own: the translation yields 0 for it, as it does for
    // the update request at the end of the table.
    cases.push_back({"middle press",
                     std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, Qt::MiddleButton,
                                                   Qt::MiddleButton, Qt::NoModifier),
                     0, 0, 0});
    // The vertical angle is passed on unscaled and with its sign. One ordinary wheel notch is 120,
    // so -240 stands for two notches towards the user.
    cases.push_back({"wheel",
                     std::make_unique<QWheelEvent>(at, at, QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                                                   Qt::NoScrollPhase, false),
                     kWmMouseWheel, 0, -240});
    cases.push_back({"context menu", std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, QPoint(1, 1)),
                     kWmContextMenu, 0, 0});
    cases.push_back({"paint", std::make_unique<QEvent>(QEvent::UpdateRequest), 0, 0, 0});
    for (const Case& c : cases) {
        const DialogMessage message = translateControlEvent(*c.event);
        EXPECT_EQ(message.message, c.message) << c.name;
        EXPECT_EQ(message.key, c.key) << c.name;
        EXPECT_EQ(message.delta, c.delta) << c.name;
    }
}

class SubclassTest : public DialogTest::DialogFixture {};

// A procedure that consumes key-downs stops typing; one that passes them lets the edit type.
// Destroying the control sends the destroy message and detaches the subclass.
TEST_F(SubclassTest, ConsumedMessagesStopTheControlAndDestroyDetaches)
{
    for (const bool consume : {true, false}) {
        // Allocated on the heap because the test deletes the control while the subclass is still
        // alive, to see how the subclass reacts.
        auto* edit = new QLineEdit;
        Window::Subclass subclass;
        std::vector<std::uint32_t> seen;
        subclass.registerProc(edit, [&](Window::Subclass& self, QWidget* window, const DialogMessage& message) {
            EXPECT_EQ(&self, &subclass);
            EXPECT_EQ(window, edit);
            seen.push_back(message.message);
            // With consume true the key-down stops here and the edit stays empty; with false it
            // goes on and the edit receives "a". Other messages pass in both runs.
            return consume && message.message == kWmKeyDown;
        });
        EXPECT_EQ(subclass.hwnd, edit);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(edit, &press);
        EXPECT_EQ(edit->text(), consume ? QString() : QStringLiteral("a"));
        // Deleting the control must still reach the procedure as a destroy message, and afterwards
        // hwnd is null, so the subclass holds no dangling pointer.
        delete edit;
        EXPECT_EQ(subclass.hwnd, nullptr);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), kWmKeyDown);
        EXPECT_EQ(seen.back(), kWmDestroy);
    }
}

TEST_F(SubclassTest, RemovedSubclassSeesNothing)
{
    QLineEdit edit;
    Window::Subclass subclass;
    int calls = 0;
    subclass.registerProc(&edit, [&](Window::Subclass&, QWidget*, const DialogMessage&) {
        ++calls;
        return true;
    });
    // Removal takes effect at once: the procedure would have consumed the key, so the typed "a"
    // below shows that it is out of the path.
    subclass.removeProc();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&edit, &press);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
    // A null control is rejected with an exception rather than leaving a subclass attached to
    // nothing.
    EXPECT_THROW(subclass.registerProc(nullptr, {}), std::runtime_error);
}

// An item's message hook sits in front of its control while the dialog runs.
TEST_F(SubclassTest, ItemHookSeesControlMessagesFirst)
{
    Dialog::DialogTemplate dialog;
    auto* item = dialog.addText(L"", false);
    std::vector<int> keys;
    item->messageHook = [&](QWidget*, const DialogMessage& message) {
        if (message.message == kWmKeyDown) {
            keys.push_back(message.key);
            // Consumes X and lets Y through. Both keys are recorded, but just Y reaches the edit,
            // which is why the item's text ends up as "y" after OK.
            return message.key == 'X';
        }
        return false;
    };
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        for (const auto& [key, text] : {std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_Y, "y"}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
            QApplication::sendEvent(item->hwnd, &press);
        }
        Platform::Ui::pressDialogCommand(window, 6);
    });
    EXPECT_TRUE(dialog.create(0, &owner));
    EXPECT_EQ(keys, (std::vector<int>{'X', 'Y'}));
    EXPECT_EQ(item->text, L"y");
}

// The controls' signals reach the dialog as command notifications with their ids.
TEST_F(SubclassTest, ControlNotificationsReachDialog)
{
    struct Seen {
        int id;
        int code;
        // The defaulted comparison lets whole vectors of notifications be compared, order
        // included.
        bool operator==(const Seen&) const = default;
    };
    Dialog::DialogTemplate dialog;
    auto* combo = dialog.addNameComboBox(L"名前", L"a");
    combo->addItem(L"甲");
    combo->addItem(L"乙");
    auto* edit = dialog.addText(L"", false);
    std::vector<Seen> seen;
    dialog.messageHandler = [&](QWidget*, const DialogMessage& message) {
        // Focus-gained notifications are left out, so the expected list does not depend on when a
        // control receives the focus.
        if (message.message == kWmCommand && message.code != kEnSetFocus) {
            seen.push_back({message.id, message.code});
        }
        return false;
    };
    const int command = dialog.addCommand(L"追加", [] {});
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        // Drops whatever was recorded before the driver started, such as notifications sent while
        // the controls were being set up.
        seen.clear();
        auto* box = static_cast<QComboBox*>(combo->hwnd);
        box->showPopup();
        box->hidePopup();
        // The signal is emitted by hand, because setting the current index from code does not
        // raise activated() in Qt.
        emit box->activated(1);
        // One change of text gives two notifications, the update first and the change after it.
        Platform::Ui::setControlText(edit->hwnd, L"z");
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit->hwnd, &out);
        static_cast<QPushButton*>(Platform::Ui::findDialogControl(window, command))->click();
        // Cancel arrives as a command with id 2 and code 0, the last entry expected below. The
        // combo box and the edit both report id 0.
        Platform::Ui::pressDialogCommand(window, 2);
    });
    dialog.create(0, &owner);
    // The extra button's click runs its action and goes no further; Cancel does.
    EXPECT_EQ(seen, (std::vector<Seen>{{0, kCbnDropDown},
                                       {0, kCbnSelChange},
                                       {0, kEnUpdate},
                                       {0, kEnChange},
                                       {0, kEnKillFocus},
                                       {2, 0}}));
}

// The colour swatch is painted by the dialog that holds it, on the draw-item message.
class SwatchDialog : public Dialog::DialogTemplate {
public:
    bool onMessage(QWidget* window, const DialogMessage& message) override
    {
        // The control is compared as well as the message, so draw requests for other controls
        // still go to the base class.
        if (message.message == kWmDrawItem && message.control == color->swatch) {
            const Media::ColorF c = color->color;
            // Painting starts at 0, 0, so the coordinates are relative to the swatch and not to
            // the dialog.
            message.painter->fillRect(0, 0, message.width, message.height,
                                      QColor::fromRgbF(c.r, c.g, c.b));
            return true;
        }
        return DialogTemplate::onMessage(window, message);
    }

    // Added by a member initializer, which runs after the base class is constructed, so the
    // template is ready to take the item.
    Dialog::DialogItemColor* color = add<Dialog::DialogItemColor>(L"色", Media::ColorF{1.0f, 0.0f, 0.0f, 1.0f});
};

TEST_F(SubclassTest, OwnerDrawnSwatchPaintsThroughDialog)
{
    SwatchDialog dialog;
    QColor centre;
    QString shownText;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        shownText = static_cast<QLineEdit*>(dialog.color->hwnd)->text();
        // grab() renders the widget into a pixmap, which forces the draw-item message to be sent
        // while the dialog is open. The centre pixel is sampled to stay clear of any frame.
        const QImage picture = dialog.color->swatch->grab().toImage();
        centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        Platform::Ui::pressDialogCommand(window, 2);
    });
    dialog.create(0, &owner);
    // The edit shows the colour as two hex digits per channel: 1.0, 0.0, 0.0 becomes ff, 00, 00.
    EXPECT_EQ(shownText, QStringLiteral("ff0000"));
    EXPECT_EQ(centre, QColor(255, 0, 0));
}

// The read-only text scrolls by whole lines on the wheel and keeps the wheel from the edit.
TEST_F(SubclassTest, StaticTextScrollsByLinesOnWheel)
{
    Dialog::DialogTemplate dialog;
    std::wstring lines;
    for (int i = 0; i < 60; ++i) {
        lines += L"行 " + std::to_wstring(i) + L"\n";
    }
    auto* text = dialog.add<Dialog::DialogItemStaticText>(L"", lines);
    // 60 lines in a height of 80 cannot fit, which gives the scroll bar a range to move in.
    text->height = 80;
    int scrolled = -1;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        auto* edit = static_cast<QPlainTextEdit*>(text->hwnd);
        const QPointF at(5, 5);
        // -360 is three notches of 120. The scroll bar of a QPlainTextEdit counts lines, so the
        // expected value 3 means one line per notch.
        QWheelEvent wheel(at, edit->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -360), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // In a scroll area the wheel event arrives at the viewport, so it is sent there and not to
        // the edit itself.
        QApplication::sendEvent(edit->viewport(), &wheel);
        scrolled = edit->verticalScrollBar()->value();
        Platform::Ui::pressDialogCommand(window, 2);
    });
    dialog.create(0, &owner);
    EXPECT_EQ(scrolled, 3);
}

// A dialog's own confirm buttons: 6 accepts after the items' checks, 2 cancels, Enter does nothing.
TEST_F(SubclassTest, ConfirmButtonsAcceptAndCancel)
{
    // 6 and 2 are the ids of the two buttons; 1 makes the driver press Enter instead of clicking.
    for (const int pressed : {6, 2, 1}) {
        Dialog::DialogTemplate dialog;
        dialog.buttonMode = 3;
        auto* value = dialog.addInteger(L"数", 1, 0, 10);
        dialog.addConfirmButton(L"実行", L"中止");
        bool stillOpen = false;
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            Platform::Ui::setControlText(value->hwnd, L"4");
            if (pressed == 1) {
                Platform::Ui::sendDialogKey(window, Qt::Key_Return, Qt::NoModifier);
            } else {
                static_cast<QPushButton*>(Platform::Ui::findDialogControl(window, pressed))->click();
            }
            // Read before the fallback Cancel below, which would otherwise hide that Enter left
            // the dialog open.
            stillOpen = window.isVisible();
            if (stillOpen) {
                Platform::Ui::pressDialogCommand(window, 2);
            }
        });
        EXPECT_EQ(dialog.create(0, &owner), pressed == 6) << pressed;
        EXPECT_EQ(stillOpen, pressed == 1);
        // The driver types 4 in each run, but the item takes it over on accept; after 2 or Enter
        // it still holds the initial 1.
        EXPECT_EQ(value->value, pressed == 6 ? 4 : 1);
        EXPECT_FALSE(dialog.okButton);
    }
}

// The browse button of a file item sends its command id; the dialog's command without text answers it.
TEST_F(SubclassTest, FileItemButtonRunsItsCommand)
{
    Dialog::DialogTemplate dialog;
    Dialog::DialogItemFile* file = nullptr;
    // The command comes first because the file item needs its id. The action captures the pointer
    // by reference, so it sees the item assigned on the next line and must not run before that.
    const int id = dialog.addCommand(nullptr, [&] { Platform::Ui::setControlText(file->hwnd, L"/tmp/選んだ.avi"); });
    file = dialog.add<Dialog::DialogItemFile>(L"ファイル", L"", L"参照", id);
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        static_cast<QPushButton*>(Platform::Ui::findDialogControl(window, id))->click();
        Platform::Ui::pressDialogCommand(window, 6);
    });
    EXPECT_TRUE(dialog.create(0, &owner));
    EXPECT_EQ(file->text, L"/tmp/選んだ.avi");
}

// The caption keeps at most 127 characters.
TEST_F(SubclassTest, CaptionCutAt127Characters)
{
    Dialog::DialogTemplate dialog;
    // This character takes a single UTF-16 unit, so the QString size read in the driver equals the
    // number of characters: 200 go in and 127 remain.
    const std::wstring title(200, L'題');
    dialog.title = title.c_str();
    dialog.addInteger(nullptr, 0, 0, 1);
    int shown = 0;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        shown = static_cast<int>(window.windowTitle().size());
        Platform::Ui::pressDialogCommand(window, 2);
    });
    dialog.create(0, &owner);
    EXPECT_EQ(shown, 127);
}

// The base item has no control of its own: using it is a programming error.
TEST_F(SubclassTest, BaseItemOperationsThrow)
{
    Dialog::DialogItem item;
    EXPECT_THROW(item.create(nullptr, 0, 0, 1, 1), std::runtime_error);
    EXPECT_THROW(item.submit(), std::runtime_error);
    EXPECT_THROW(item.update(), std::runtime_error);
    // Unlike the three operations above, notify() has a harmless default: it reports the message
    // as not handled.
    EXPECT_FALSE(item.notify({}));
}

}  // namespace
