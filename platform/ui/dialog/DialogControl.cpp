/*
 * Builds dialog controls out of Qt widgets from a class name and style bits, and gives callers one
 * set of accessors for them. Signals and focus changes become command messages that carry the
 * control's id to the dialog through DialogWindow::sendMessage. The accessors find the widget's
 * real type by cast, and a control of an unsuitable type is left alone or yields an empty value.
 * ControlMessageFilter is the second route: it translates a control's raw events into messages and
 * offers them to a callback before the control handles them.
 */
#include "platform/ui/dialog/DialogControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <vector>

#include "platform/ui/VirtualKey.h"
#include "platform/ui/dialog/DialogWindow.h"

namespace Platform::Ui {

namespace {

const char* const kIdProperty = "qvDialogId";

// The id is read when the message is sent, so a notification sent before setControlId has run
// would carry 0.
void notify(QWidget* control, int code)
{
    DialogMessage message;
    message.message = kWmCommand;
    message.id = controlId(control);
    message.code = code;
    message.control = control;
    DialogWindow::sendMessage(control, message);
}

// The id is a command's, 1 for Return and 2 for Escape, not that of the control; control serves
// just to find the dialog, and the message leaves its own control field unset.
void sendCommand(QWidget* control, int id)
{
    DialogMessage message;
    message.message = kWmCommand;
    message.id = id;
    DialogWindow::sendMessage(control, message);
}

// Return and Escape belong to the dialog whichever control has the focus
// (a subclass in front of the control sees them first), except that Return
// presses a focused push button; edits also report their focus changes.
class ControlNotifier : public QObject {
public:
    // The notifier is a child of the control it watches, so Qt deletes it together with the
    // control.
    ControlNotifier(QWidget* control, bool focusChanges) : QObject(control), control_(control), focus_(focusChanges) {}

    // Acts on control_ rather than on the watched object, because the edit inside a combo box
    // shares the combo's notifier and must report as the combo.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // A push button with the focus is the one Return presses.
                if (auto* button = qobject_cast<QPushButton*>(control_)) {
                    button->click();
                } else {
                    sendCommand(control_, 1);
                }
                // Consuming the key keeps it from the control: a multi-line edit gets no line
                // break from Return.
                return true;
            case Qt::Key_Escape: sendCommand(control_, 2); return true;
            default: return false;
            }
        }
        if (focus_ && event->type() == QEvent::FocusIn) {
            notify(control_, kEnSetFocus);
        } else if (focus_ && event->type() == QEvent::FocusOut) {
            notify(control_, kEnKillFocus);
        }
        // Focus changes are reported but passed on, since the control still needs them for its
        // caret and selection.
        return false;
    }

private:
    QWidget* control_;
    bool focus_;
};

// Opening the list is announced before it shows, so the owner can refill it.
class DialogComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        notify(this, kCbnDropDown);
        QComboBox::showPopup();
    }
};

// The owner paints it through the dialog's draw-item message.
class OwnerDrawnStatic : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The frame is drawn first, so the owner paints on top of it; the size in the message
        // covers the whole widget, frame included.
        QFrame::paintEvent(event);
        QPainter painter(this);
        DialogMessage message;
        message.message = kWmDrawItem;
        message.id = controlId(this);
        message.control = this;
        // The painter lives on this stack frame, so the receiver must not keep the pointer after
        // the message returns.
        message.painter = &painter;
        message.width = width();
        message.height = height();
        DialogWindow::sendMessage(this, message);
    }
};

QWidget* createEdit(QWidget* parent, std::uint32_t style, const QString& text)
{
    if ((style & kEsMultiLine) != 0) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly((style & kEsReadOnly) != 0);
        edit->setPlainText(text);
        // With horizontal scrolling a long line runs on past the edge; without it the text wraps
        // at the width of the view.
        edit->setLineWrapMode((style & kEsAutoHScroll) != 0 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        // Connected after the initial text is set, so creating the control sends no change
        // notices. Both notices come after the text has changed, update before change.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
            notify(edit, kEnUpdate);
            notify(edit, kEnChange);
        });
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly((style & kEsReadOnly) != 0);
    if ((style & kEsNumber) != 0) {
        // The pattern also matches the empty string, so the user can delete the last digit.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    edit->setText(text);
    edit->setFrame((style & kWsBorder) != 0);
    // As above, connecting after setText keeps the initial text silent.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        notify(edit, kEnUpdate);
        notify(edit, kEnChange);
    });
    return edit;
}

QWidget* createComboBox(QWidget* parent, std::uint32_t style, const QString& text)
{
    auto* combo = new DialogComboBox(parent);
    // The low two bits hold the kind of combo box. Kinds other than the drop-down with an edit
    // become a plain list, and the initial text is then unused.
    const bool editable = (style & 0x3) == kCbsDropDown;
    combo->setEditable(editable);
    if (editable) {
        // Keeps Return in the edit from adding the typed text to the list; entries come from
        // addChoice.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setEditText(text);
    }
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // setCurrentChoice sends no selection notice.
    QObject::connect(combo, &QComboBox::activated, combo, [combo](int) { notify(combo, kCbnSelChange); });
    return combo;
}

QWidget* createButton(QWidget* parent, std::uint32_t style, const QString& text)
{
    // The low four bits hold the kind of button; whatever is not an automatic check box becomes a
    // push button.
    if ((style & 0xF) == kBsAutoCheckBox) {
        auto* box = new QCheckBox(text, parent);
        // Listens to clicked rather than toggled, so setChecked changes the box without sending a
        // notice.
        QObject::connect(box, &QCheckBox::clicked, box, [box] { notify(box, kBnClicked); });
        return box;
    }
    auto* button = new QPushButton(text, parent);
    // Return belongs to the dialog as command 1, never to a button.
    button->setAutoDefault(false);
    button->setDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [button] { notify(button, kBnClicked); });
    return button;
}

QWidget* createStatic(QWidget* parent, std::uint32_t style, const QString& text)
{
    // The type is a number within the masked bits, not a set of flags, so it is compared for
    // equality.
    const std::uint32_t type = style & kSsTypeMask;
    if (type == kSsEtchedHorz) {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    if (type == kSsOwnerDraw) {
        auto* swatch = new OwnerDrawnStatic(parent);
        if ((style & kWsBorder) != 0) {
            swatch->setFrameShape(QFrame::Box);
        }
        return swatch;
    }
    auto* label = new QLabel(parent);
    // An icon static ignores its text and starts empty; setStaticIcon gives it a picture.
    if (type != kSsIcon) {
        label->setText(text);
        label->setTextFormat(Qt::PlainText);
    }
    label->setAlignment(Qt::AlignLeft | ((style & kSsCenterImage) != 0 ? Qt::AlignVCenter : Qt::AlignTop));
    if ((style & kWsBorder) != 0) {
        label->setFrameShape(QFrame::Box);
    }
    return label;
}

// Lets callers treat an edit and an editable combo box alike. A list-only combo box has no edit
// inside and gives null, as other widgets do.
QLineEdit* lineEditOf(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        return combo->lineEdit();
    }
    return nullptr;
}

}  // namespace

// Returns null for an unknown class name, so callers must check. The parent owns the new control.
// The id is stored before the notifier is installed and the control shown, so that messages those
// steps lead to carry it.
QWidget* createDialogControl(QWidget* parent, const std::wstring& className, std::uint32_t style,
                             const std::wstring& text, int id, int x, int y, int width, int height,
                             const DialogFontSpec& font)
{
    const QString qtext = QString::fromStdWString(text);
    QWidget* control = nullptr;
    if (className == L"Edit") {
        control = createEdit(parent, style, qtext);
    } else if (className == L"ComboBox") {
        control = createComboBox(parent, style, qtext);
    } else if (className == L"Button") {
        control = createButton(parent, style, qtext);
    } else if (className == L"Static") {
        control = createStatic(parent, style, qtext);
    } else {
        return nullptr;
    }
    setControlId(control, id);
    // Focus notices are for edits; a combo box gets the same notifier for Return and Escape but
    // stays silent about focus.
    auto* notifier = new ControlNotifier(control, className == L"Edit");
    control->installEventFilter(notifier);
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) {
        combo->lineEdit()->installEventFilter(notifier);
    }
    // Statics, lines and swatches take no focus; text views are frames too.
    const bool isStatic = qobject_cast<QFrame*>(control) && !qobject_cast<QAbstractScrollArea*>(control);
    if (isStatic) {
        control->setFocusPolicy(Qt::NoFocus);
    } else if ((style & kWsTabStop) != 0) {
        control->setFocusPolicy(Qt::StrongFocus);
    } else {
        // Without the tab stop, a button takes no focus even when clicked, so the focus stays
        // where the user was typing, while an edit or a combo box can still be clicked into.
        control->setFocusPolicy(qobject_cast<QAbstractButton*>(control) ? Qt::NoFocus : Qt::ClickFocus);
    }
    setControlFont(control, font);
    control->setGeometry(x, y, width, height);
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    control->show();
    return control;
}

// Starts from the application's font, not the control's current one, so repeated calls do not
// build on each other. An empty family or a height of 0 or less keeps the application's value, but
// the weight is passed on as it is and must be one that Qt accepts.
void setControlFont(QWidget* control, const DialogFontSpec& font)
{
    QFont qfont = QApplication::font();
    if (!font.family.empty()) {
        qfont.setFamily(QString::fromStdWString(font.family));
    }
    if (font.pixelHeight > 0) {
        qfont.setPixelSize(font.pixelHeight);
    }
    qfont.setWeight(static_cast<QFont::Weight>(font.weight));
    control->setFont(qfont);
}

void setControlId(QWidget* control, int id)
{
    control->setProperty(kIdProperty, id);
}

int controlId(const QWidget* control)
{
    // A property that was never set converts to 0, so a null control, a widget without an id and
    // an id of 0 look the same.
    return control ? control->property(kIdProperty).toInt() : 0;
}

std::wstring controlText(const QWidget* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text().toStdWString();
    }
    if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        return combo->currentText().toStdWString();
    }
    if (auto* text = qobject_cast<const QPlainTextEdit*>(control)) {
        // Lines are separated by a single newline character, whatever the text was set with.
        return text->toPlainText().toStdWString();
    }
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text().toStdWString();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text().toStdWString();
    }
    return {};
}

// Setting an edit's text raises the same change notices as typing, so a handler that sets text in
// answer to one can be entered again.
void setControlText(QWidget* control, const std::wstring& text)
{
    const QString qtext = QString::fromStdWString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(qtext);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->isEditable()) {
            combo->setEditText(qtext);
        } else {
            // The match is exact and case-sensitive; a text that is not in the list gives -1,
            // which leaves nothing chosen.
            combo->setCurrentIndex(combo->findText(qtext));
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(qtext);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(qtext);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(qtext);
    }
}

// The hint shows while the field is empty. A list-only combo box has no edit to show it and is
// left as it is.
void setCueBanner(QWidget* control, const std::wstring& text)
{
    if (QLineEdit* edit = lineEditOf(control)) {
        edit->setPlaceholderText(QString::fromStdWString(text));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlaceholderText(QString::fromStdWString(text));
    }
}

void disableInputMethod(QWidget* control)
{
    control->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The edit inside a combo box is a widget with an attribute of its own, so switching off the
    // combo's alone would not reach it. For a plain edit both are the same widget, hence the
    // comparison.
    if (QLineEdit* edit = lineEditOf(control); edit && edit != control) {
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
}

void enableControl(QWidget* control, bool enabled)
{
    control->setEnabled(enabled);
}

bool isChecked(const QWidget* control)
{
    auto* box = qobject_cast<const QAbstractButton*>(control);
    // A null control or one that is no button counts as unchecked.
    return box && box->isChecked();
}

void setChecked(QWidget* control, bool checked)
{
    if (auto* box = qobject_cast<QAbstractButton*>(control)) {
        box->setChecked(checked);
    }
}

void addChoice(QWidget* control, const std::wstring& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The list gains an entry; the typed text stays as it was.
        const QString kept = combo->currentText();
        combo->addItem(QString::fromStdWString(text));
        if (combo->isEditable()) {
            // Qt selects the first entry added to an empty list and copies it into the edit, which
            // would overwrite what the user typed.
            combo->setEditText(kept);
        } else if (combo->count() == 1) {
            // Undoes the same automatic selection in a list-only box. After adding A and then B
            // the index is still -1, because Qt does this just for the first entry.
            combo->setCurrentIndex(-1);
        }
    }
}

void clearChoices(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const QString kept = combo->currentText();
        combo->clear();
        if (combo->isEditable()) {
            // Clearing the list empties the edit as well, so the typed text is put back.
            combo->setEditText(kept);
        }
    }
}

int currentChoice(const QWidget* control)
{
    auto* combo = qobject_cast<const QComboBox*>(control);
    // The value -1 stands both for a combo box with nothing chosen and for a control that is no
    // combo box.
    return combo ? combo->currentIndex() : -1;
}

void setCurrentChoice(QWidget* control, int index)
{
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // An index outside the list clears the choice: with three entries, 2 picks the last one
        // and 3 becomes -1.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

void clearSelection(QWidget* control)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        QTextCursor cursor = plain->textCursor();
        cursor.clearSelection();
        // textCursor returns a copy, so the cleared selection takes effect only once the cursor is
        // set back.
        plain->setTextCursor(cursor);
    } else if (QLineEdit* edit = lineEditOf(control)) {
        edit->deselect();
    }
}

void scrollLines(QWidget* control, int lines)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        QScrollBar* bar = plain->verticalScrollBar();
        // The vertical bar of a plain text view counts in lines, not pixels. A negative count
        // scrolls up, and the bar stops at its ends by itself.
        bar->setValue(bar->value() + lines);
    }
}

void setStaticIcon(QWidget* control, MessageBoxIcon icon, int size)
{
    auto* label = qobject_cast<QLabel*>(control);
    if (!label) {
        return;
    }
    // Information is the starting value, so its case below has nothing to assign.
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    switch (icon) {
    case MessageBoxIcon::Error: pixmap = QStyle::SP_MessageBoxCritical; break;
    case MessageBoxIcon::Warning: pixmap = QStyle::SP_MessageBoxWarning; break;
    case MessageBoxIcon::Question: pixmap = QStyle::SP_MessageBoxQuestion; break;
    case MessageBoxIcon::Information: break;
    // Returns early, since the code after the switch would put a picture back.
    case MessageBoxIcon::None: label->clear(); return;
    }
    label->setPixmap(label->style()->standardIcon(pixmap).pixmap(size, size));
}

// Position and size are both in the toolkit's pixels, as mapToGlobal gives them. The control must
// not be null.
ControlRect controlScreenRect(const QWidget* control)
{
    const QPoint origin = control->mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y(), control->width(), control->height()};
}

void removeFocus(QWidget* control)
{
    // The window remembers a focus widget even while it is inactive, and that may be another
    // control, so it is cleared before the one passed in.
    if (QWidget* focused = control->window()->focusWidget()) {
        focused->clearFocus();
    }
    control->clearFocus();
}

void repaintControl(QWidget* control)
{
    // Schedules the painting for the event loop instead of doing it now, so several calls in a row
    // can end in one paint.
    control->update();
}

// ---- messages of one control

namespace {

int virtualKeyOfEvent(const QKeyEvent& key)
{
    // The modifiers are reported before the lookup, so translating a key event has this side
    // effect as well.
    noteKeyModifiers((key.modifiers() & Qt::ShiftModifier) != 0, (key.modifiers() & Qt::ControlModifier) != 0,
                     (key.modifiers() & Qt::AltModifier) != 0);
    return virtualKeyOf(key.key(), (key.modifiers() & Qt::KeypadModifier) != 0);
}

// The control and the children that take its input themselves: a combo box's
// edit, a text view's viewport.
std::vector<QObject*> inputTargets(QWidget* widget)
{
    std::vector<QObject*> targets{widget};
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) {
        targets.push_back(combo->lineEdit());
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        // Mouse and wheel events of a scroll area arrive at its viewport; a filter on the area
        // alone would miss them.
        targets.push_back(area->viewport());
    }
    return targets;
}

}  // namespace

// An event without a counterpart leaves the message number unset, which the filter reads as 0. Key
// events are also noted as down or up on the way, so translate an event once.
DialogMessage translateControlEvent(const QEvent& event)
{
    DialogMessage message;
    switch (event.type()) {
    case QEvent::FocusIn: message.message = kWmSetFocus; break;
    case QEvent::FocusOut: message.message = kWmKillFocus; break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        const bool alt = (key.modifiers() & Qt::AltModifier) != 0;
        const bool press = event.type() == QEvent::KeyPress;
        // Alt selects the system variants: F pressed with Alt held gives kWmSysKeyDown, and if Alt
        // is let go first, the release of F gives kWmKeyUp.
        message.message = press ? (alt ? kWmSysKeyDown : kWmKeyDown) : (alt ? kWmSysKeyUp : kWmKeyUp);
        message.key = virtualKeyOfEvent(key);
        if (press) {
            noteKeyDown(message.key);
        } else {
            noteKeyUp(message.key);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        const bool press = event.type() == QEvent::MouseButtonPress;
        // Other buttons set no message, so their events go on to the control.
        if (mouse.button() == Qt::LeftButton) {
            message.message = press ? kWmLButtonDown : kWmLButtonUp;
        } else if (mouse.button() == Qt::RightButton) {
            message.message = press ? kWmRButtonDown : kWmRButtonUp;
        }
        break;
    }
    case QEvent::Wheel:
        message.message = kWmMouseWheel;
        // Qt counts in eighths of a degree: a usual wheel notch of 15 degrees gives 15 * 8 = 120,
        // positive when turned away from the user.
        message.delta = static_cast<const QWheelEvent&>(event).angleDelta().y();
        break;
    case QEvent::ContextMenu: message.message = kWmContextMenu; break;
    default: break;
    }
    return message;
}

// A QObject of its own, so that it can be installed as an event filter while the public class
// stays free of Qt's base.
struct ControlMessageFilter::Impl : QObject {
    // Becomes null by itself when the widget is destroyed, which tells the destructor that there
    // is nothing left to detach from.
    QPointer<QWidget> widget;
    Callback callback;
    QMetaObject::Connection destroyed;

    bool eventFilter(QObject*, QEvent* event) override
    {
        const DialogMessage message = translateControlEvent(*event);
        if (message.message == 0) {
            return false;
        }
        // The callback may remove this filter; keep what it needs on the stack.
        const Callback call = callback;
        // The result decides the event's fate: true keeps it from the control, false lets it
        // through.
        return DialogWindow::runGuarded(widget, [&] { return call(message); });
    }
};

ControlMessageFilter::ControlMessageFilter(QWidget* widget, Callback callback) : impl_(std::make_unique<Impl>())
{
    impl_->widget = widget;
    impl_->callback = std::move(callback);
    for (QObject* target : inputTargets(widget)) {
        // Qt runs the filter installed last first, so this one sees Return and Escape before the
        // ControlNotifier and can claim them.
        target->installEventFilter(impl_.get());
    }
    Impl* impl = impl_.get();
    // By the time this signal comes, the widget pointer is already null and the widget part is
    // gone, so the callback must not use the control. The callback is copied first because it may
    // delete this filter.
    impl_->destroyed = QObject::connect(widget, &QObject::destroyed, [impl] {
        DialogMessage message;
        message.message = kWmDestroy;
        const Callback call = impl->callback;
        call(message);
    });
}

ControlMessageFilter::~ControlMessageFilter()
{
    // The connected lambda holds a raw pointer to impl_, so it must be cut before impl_ goes, or
    // the widget's later end would call into freed memory.
    QObject::disconnect(impl_->destroyed);
    if (impl_->widget) {
        for (QObject* target : inputTargets(impl_->widget)) {
            target->removeEventFilter(impl_.get());
        }
    }
}

QWidget* ControlMessageFilter::widget() const
{
    // Null once the widget has been destroyed, even if the filter lives on.
    return impl_->widget;
}

}  // namespace Platform::Ui
