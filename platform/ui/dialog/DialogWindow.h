#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialog/DialogControl.h"

class QDialog;
class QWidget;

namespace Platform::Ui {

// A dialog built from items: a modal toolkit dialog whose controls sit at the
// rectangles its builder computes. Return sends command 1, Escape and the
// close box command 2; no button is a default button. Every other message
// of the dialog and its controls' notifications reach the procedure.
class DialogWindow {
public:
    // Called with the dialog widget and a message; true when it handled it.
    using Procedure = std::function<bool(QWidget* dialog, const DialogMessage& message)>;

    // An owner of null makes a dialog modal for the whole program.
    DialogWindow(QWidget* owner, const std::wstring& title, Procedure procedure);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // Sends the init message, shows the dialog and waits until it ends; its end code.
    // -1 when no dialog can be shown (no toolkit application).
    int run();
    QWidget* widget() const;

    // The dialog of a widget made by run, else null.
    static DialogWindow* fromWidget(QWidget* widget);
    // Passes a message to the procedure of the dialog that holds the widget; false when none handled it.
    static bool sendMessage(QWidget* widget, const DialogMessage& message);
    // Runs a handler of a widget's message. An exception it raises inside a
    // dialog ends that dialog and comes out of `run` instead.
    static bool runGuarded(QWidget* widget, const std::function<bool()>& call);

    // Ends the running dialog with a code.
    static void end(QWidget* dialog, int code);
    // Client size and the window's top-left corner on the desktop.
    static void setClientSize(QWidget* dialog, int width, int height);
    static void moveWindow(QWidget* dialog, int x, int y);
    // The outer size of a window with that client size.
    static void frameSize(QWidget* dialog, int clientWidth, int clientHeight, int& width, int& height);
    // Height of a text line in the font; and a text's width.
    static int textHeight(const DialogFontSpec& font, const std::wstring& text);
    static int textWidth(const DialogFontSpec& font, const std::wstring& text);

private:
    class Widget;
    Widget* widget_ = nullptr;
    QWidget* owner_;
    std::wstring title_;
    Procedure procedure_;
};

// The owner's window rectangle on the desktop; the screen's with no owner.
ControlRect ownerWindowRect(QWidget* owner);

// Tests: runs once each dialog built from items has shown, with the real
// dialog, after its init message. It fills controls and presses buttons the
// way the message-box sink answers boxes; it must end the dialog. Empty: none.
using DialogDriver = std::function<void(QDialog& dialog)>;
void setDialogDriver(DialogDriver driver);

// Helpers for drivers.
// The dialog's control with that id (the first made), else null.
QWidget* findDialogControl(QDialog& dialog, int id);
// The input controls (edits, combo boxes, check boxes) in creation order.
std::vector<QWidget*> dialogInputs(QDialog& dialog);
// Sends a command as a click of the button with that id, or the message itself when no button has it.
void pressDialogCommand(QDialog& dialog, int id);
// Types a key into the focused control of the dialog (Qt key and modifiers).
void sendDialogKey(QDialog& dialog, int qtKey, int qtModifiers);

}  // namespace Platform::Ui
