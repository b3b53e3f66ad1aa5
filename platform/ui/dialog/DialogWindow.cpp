/*
 * Runs modal dialogs whose behaviour is one callable: commands, control notifications and the init
 * message go through `dispatch` to the procedure, which closes the dialog with `end`. `run`
 * creates the toolkit dialog, sends init before showing it, executes it and deletes it again.
 * Exceptions from handlers are parked in the dialog and rethrown by `run` once the event loop has
 * ended. The static functions find the dialog from a widget inside it, and the free functions at
 * the end let a driver operate a shown dialog.
 */
#include "platform/ui/dialog/DialogWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <exception>

namespace Platform::Ui {

namespace {

// A local static is built on first use, so it is ready whatever the order in which other globals
// initialise.
DialogDriver& driver()
{
    static DialogDriver current;
    return current;
}

QFont fontOf(const DialogFontSpec& spec)
{
    QFont font = QApplication::font();
    if (!spec.family.empty()) {
        font.setFamily(QString::fromStdWString(spec.family));
    }
    if (spec.pixelHeight > 0) {
        font.setPixelSize(spec.pixelHeight);
    }
    // Qt's weights run from 1 to 1000, so the spec's default of 400 is Normal and 700 would be
    // Bold, with no mapping.
    font.setWeight(static_cast<QFont::Weight>(spec.weight));
    return font;
}

}  // namespace

class DialogWindow::Widget : public QDialog {
public:
    Widget(QWidget* owner, DialogWindow& dialog) : QDialog(owner), dialog_(dialog) {}

    DialogWindow& dialog() { return dialog_; }

    bool command(int id)
    {
        DialogMessage message;
        message.message = kWmCommand;
        message.id = id;
        return dispatch(message);
    }

    // An exception must not cross the toolkit's event handling: the first one
    // ends the dialog and is raised again where it was run.
    bool dispatch(const DialogMessage& message)
    {
        // A copy, so the callable being run stays alive until the call returns.
        const Procedure procedure = dialog_.procedure_;
        return guard([&] { return procedure(this, message); });
    }

    bool guard(const std::function<bool()>& call)
    {
        // After the first failure, later calls count as handled without running, so `failure_`
        // keeps the original exception while the dialog closes.
        if (failure_) {
            return true;
        }
        try {
            return call();
        } catch (...) {
            failure_ = std::current_exception();
            // Ends the loop in `exec`; the 0 reaches no caller, because `run` rethrows instead.
            done(0);
            return true;
        }
    }

    std::exception_ptr failure() const { return failure_; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: command(1); return;
        case Qt::Key_Escape: command(2); return;
        default: break;
        }
        // Not the toolkit dialog's own handling: it would accept or reject by itself.
        QWidget::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // The close box is only a request: the window stays until the procedure answers command 2
        // with `end`.
        event->ignore();
        command(2);
    }

    void reject() override { command(2); }

    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        if (driven_ || !driver()) {
            return;
        }
        // Set before the timer starts, so hiding and showing the dialog again does not drive it
        // twice.
        driven_ = true;
        QPointer<Widget> self(this);
        // Deferred to the event loop, so that the driver runs while `exec` is waiting and can end
        // it. By then the dialog may be hidden or the driver cleared, hence the second test.
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible() && driver()) {
                // The copy survives a driver that calls `setDialogDriver` while it runs.
                const DialogDriver drive = driver();
                drive(*self);
            }
        });
    }

private:
    DialogWindow& dialog_;
    bool driven_ = false;
    std::exception_ptr failure_;
};

DialogWindow::DialogWindow(QWidget* owner, const std::wstring& title, Procedure procedure)
    : owner_(owner), title_(title), procedure_(std::move(procedure))
{
}

DialogWindow::~DialogWindow()
{
    delete widget_;
}

int DialogWindow::run()
{
    if (QApplication::instance() == nullptr) {
        return -1;
    }
    delete widget_;
    widget_ = new Widget(owner_, *this);
    widget_->setWindowTitle(QString::fromStdWString(title_));
    widget_->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    DialogMessage init;
    init.message = kWmInitDialog;
    widget_->dispatch(init);
    // A failure during init means the dialog is not shown at all.
    const int code = widget_->failure() ? 0 : widget_->exec();
    // Taken out first, since the exception is stored in the widget that is deleted next.
    const std::exception_ptr failure = widget_->failure();
    // The controls go with the dialog: their destroy messages arrive while the items still exist.
    delete widget_;
    // Cleared before the rethrow, so the destructor does not delete the dialog a second time.
    widget_ = nullptr;
    if (failure) {
        std::rethrow_exception(failure);
    }
    return code;
}

QWidget* DialogWindow::widget() const
{
    return widget_;
}

DialogWindow* DialogWindow::fromWidget(QWidget* widget)
{
    auto* dialog = widget ? dynamic_cast<Widget*>(widget->window()) : nullptr;
    return dialog ? &dialog->dialog() : nullptr;
}

bool DialogWindow::sendMessage(QWidget* widget, const DialogMessage& message)
{
    auto* dialog = widget ? dynamic_cast<Widget*>(widget->window()) : nullptr;
    return dialog != nullptr && dialog->dispatch(message);
}

// Outside such a dialog the call runs bare and its exception goes straight to the caller.
bool DialogWindow::runGuarded(QWidget* widget, const std::function<bool()>& call)
{
    auto* dialog = widget ? dynamic_cast<Widget*>(widget->window()) : nullptr;
    return dialog ? dialog->guard(call) : call();
}

void DialogWindow::end(QWidget* dialog, int code)
{
    if (auto* window = dynamic_cast<QDialog*>(dialog)) {
        window->done(code);
    }
}

void DialogWindow::setClientSize(QWidget* dialog, int width, int height)
{
    dialog->setFixedSize(width, height);
}

void DialogWindow::moveWindow(QWidget* dialog, int x, int y)
{
    // `move` places the corner of the frame, not that of the client area.
    dialog->move(x, y);
}

// Adds the present frame's thickness to the wanted client size: a frame 416 wide around a client
// 400 wide adds 16, so a client width of 500 gives 516.
void DialogWindow::frameSize(QWidget* dialog, int clientWidth, int clientHeight, int& width, int& height)
{
    // Known only once the window system framed it; an unframed dialog is its client.
    const QRect frame = dialog->frameGeometry();
    const QRect client = dialog->geometry();
    width = clientWidth + (dialog->isVisible() ? frame.width() - client.width() : 0);
    height = clientHeight + (dialog->isVisible() ? frame.height() - client.height() : 0);
}

int DialogWindow::textHeight(const DialogFontSpec& font, const std::wstring& text)
{
    // A line's height whatever the characters, as the text extent gives it.
    static_cast<void>(text);
    return QFontMetrics(fontOf(font)).height();
}

int DialogWindow::textWidth(const DialogFontSpec& font, const std::wstring& text)
{
    return QFontMetrics(fontOf(font)).horizontalAdvance(QString::fromStdWString(text));
}

// Includes the owner's frame. Without an owner it is the whole primary screen, and without a
// screen an empty rectangle at 0, 0.
ControlRect ownerWindowRect(QWidget* owner)
{
    QRect rect;
    if (owner) {
        rect = owner->window()->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        rect = screen->geometry();
    }
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

void setDialogDriver(DialogDriver driver_)
{
    driver() = std::move(driver_);
}

// Looks at direct children only. Id 0 finds the first child widget that has no id.
QWidget* findDialogControl(QDialog& dialog, int id)
{
    for (QObject* child : dialog.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && controlId(widget) == id) {
            return widget;
        }
    }
    return nullptr;
}

std::vector<QWidget*> dialogInputs(QDialog& dialog)
{
    std::vector<QWidget*> inputs;
    for (QObject* child : dialog.children()) {
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) || qobject_cast<QCheckBox*>(child) ||
            qobject_cast<QPlainTextEdit*>(child)) {
            inputs.push_back(static_cast<QWidget*>(child));
        }
    }
    return inputs;
}

// A disabled button swallows the command: `click` does nothing then, and no message is sent in its
// place.
void pressDialogCommand(QDialog& dialog, int id)
{
    if (auto* button = qobject_cast<QAbstractButton*>(findDialogControl(dialog, id))) {
        button->click();
        return;
    }
    DialogMessage message;
    message.message = kWmCommand;
    message.id = id;
    DialogWindow::sendMessage(&dialog, message);
}

void sendDialogKey(QDialog& dialog, int qtKey, int qtModifiers)
{
    // Fixed before the press, so the release goes to the same widget even if the press moves the
    // focus.
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    const auto modifiers = static_cast<Qt::KeyboardModifiers>(qtModifiers);
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
    QApplication::sendEvent(target, &release);
}

}  // namespace Platform::Ui
