/*
 * Wraps a top-level toolkit widget in each Window and turns its events into messages for the
 * program's procedures. ManagerWidget::event passes input to Window::handleEvent, which translates
 * it, shifts positions to client coordinates and sends the messages in order. sendMessage gives a
 * message to the class procedure or, without one, to the window's hook and then defaultProc.
 * Placement, close, hover and capture messages are built here and go the same way. Client
 * coordinates are device pixels below the menu bar, while the widget itself counts logical pixels.
 */
#include "platform/ui/Window.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QFont>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QRectF>
#include <QVariant>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/ui/Cursors.h"
#include "platform/ui/DropTarget.h"
#include "platform/ui/InputChild.h"
#include "platform/ui/EventTranslation.h"
#include "platform/ui/MoveLoop.h"

namespace Platform::Ui {

namespace {

// One procedure for all windows. While it is set, sendMessage uses neither a window's hook nor
// defaultProc by itself.
ClassProcedure classProcedure;
// The living windows in order of creation: the constructor appends, the destructor removes. The
// pointers do not own.
std::vector<Window*> windows;

constexpr int kHoverMilliseconds = 400;
// Set on the children that take their own mouse input.
constexpr const char* kOwnInputProperty = "quelmo2OwnInput";

// While a window holds the capture, a popup that opens takes the pointer from
// it, as a modal window does; the capture then ends at once. Watching every
// event of the program costs, so the watch is on only while a capture is held.
class PopupWatch final : public QObject {
public:
    // Brings the watch in line with the windows' capture flags, so it must run after each change
    // of a flag or of the list. At most one watch exists at a time.
    static void update()
    {
        static PopupWatch* watch = nullptr;
        const bool held = std::any_of(windows.begin(), windows.end(), [](Window* w) { return w->hasCapture(); });
        if (held && watch == nullptr && QCoreApplication::instance() != nullptr) {
            watch = new PopupWatch();
            QCoreApplication::instance()->installEventFilter(watch);
        } else if (!held && watch != nullptr) {
            // Destroying the filter object also takes it off the application.
            delete watch;
            watch = nullptr;
        }
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow() && widget->windowType() == Qt::Popup) {
                // Copied: ending a capture may change the list of windows.
                const std::vector<Window*> held = windows;
                for (Window* window : held) {
                    window->releaseCapture();
                }
            }
        }
        // False lets the popup have its show event. Ending the last capture above deletes this
        // very object through update(), so from the loop on only locals may be used here.
        return false;
    }
};

}  // namespace

// The toolkit side of the class: every top-level window of the program is one.
class ManagerWidget final : public QWidget {
public:
    explicit ManagerWidget(Window& owner) : owner_(owner)
    {
        setObjectName(QStringLiteral("quelmo2Manager"));
        // Without tracking, moves would arrive only while a button is down, and hovering could not
        // be timed.
        setMouseTracking(true);
        setAcceptDrops(true);
        setFocusPolicy(Qt::StrongFocus);
        // Off until a target that wants text takes the focus.
        setAttribute(Qt::WA_InputMethodEnabled, false);
        setCursor(cursorOf(classCursor()));
    }

    std::function<void()> onClose;
    // Not owned. Null while no client is set; the composition is then not shown and queries get
    // the toolkit's own answers.
    InputMethodClient* inputClient = nullptr;

    // Answers the input method from the client's data, converted from device pixels and characters
    // to the toolkit's logical pixels and UTF-16 units. With no client or with input methods off,
    // the base class answers.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (inputClient == nullptr || !testAttribute(Qt::WA_InputMethodEnabled)) {
            return QWidget::inputMethodQuery(query);
        }
        const InputMethodClient::Answer answer = inputClient->inputMethodQuery();
        const double ratio = owner_.devicePixelRatio() > 0.0 ? owner_.devicePixelRatio() : 1.0;
        switch (query) {
        case Qt::ImEnabled:
            return answer.enabled;
        case Qt::ImCursorRectangle: {
            // Client pixels lie below the menu bar and are device pixels.
            const double top = owner_.clientTop();
            // With a ratio of 2, a menu bar of 50 device pixels and a cursor at (100, 40), the
            // rectangle starts at (50, 45). Its width is one device pixel.
            return QRectF(answer.cursorX / ratio, (answer.cursorY + top) / ratio, 1.0 / ratio,
                          answer.cursorHeight / ratio);
        }
        case Qt::ImFont: {
            QFont font(QString::fromStdWString(answer.fontFamily));
            // Rounded up and kept at 1 or more, since the toolkit refuses a pixel size of zero or
            // less: 12.2 becomes 13.
            font.setPixelSize(std::max(1, static_cast<int>(std::ceil(answer.fontSize))));
            return font;
        }
        case Qt::ImSurroundingText:
            return QString::fromStdWString(answer.surroundingText);
        case Qt::ImCursorPosition:
            return utf16Offset(answer.surroundingText, answer.cursorPosition);
        case Qt::ImAnchorPosition:
            return utf16Offset(answer.surroundingText, answer.anchorPosition);
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhMultiLine);
        default:
            return QWidget::inputMethodQuery(query);
        }
    }

protected:
    // Qt counts UTF-16 units; the program counts characters.
    static int utf16Offset(const std::wstring& text, int position)
    {
        // A position outside the text counts as its nearest end.
        const int end = std::clamp(position, 0, static_cast<int>(text.size()));
        int units = 0;
        for (int i = 0; i < end; ++i) {
            // A character above 0xFFFF takes a surrogate pair. In a text of a letter, an emoji and
            // a letter, position 2 gives 1 + 2 = 3 units.
            units += text[static_cast<std::size_t>(i)] > 0xFFFF ? 2 : 1;
        }
        return units;
    }

    // The composition goes to the client for drawing; its commit string goes on as a message.
    void showPreedit(const QInputMethodEvent& method)
    {
        if (inputClient == nullptr) {
            return;
        }
        const QString preedit = method.preeditString();
        // The cursor stands at the end of the preedit unless an attribute places it elsewhere.
        int cursor = static_cast<int>(preedit.size());
        for (const QInputMethodEvent::Attribute& attribute : method.attributes()) {
            if (attribute.type == QInputMethodEvent::Cursor) {
                cursor = attribute.start;
            }
        }
        // The preedit's cursor counts UTF-16 units; the client counts characters.
        const int characters = static_cast<int>(preedit.left(cursor).toUcs4().size());
        // For an emoji and a letter with the cursor at unit 3, the client is told 2 characters. An
        // empty preedit is passed on too, so the client can clear what it drew.
        inputClient->inputMethodPreedit(preedit.toStdWString(), characters);
    }

    bool event(QEvent* event) override
    {
        // The client gets the composition first; the same event then goes on to handleEvent
        // through the switch below.
        if (event->type() == QEvent::InputMethod) {
            showPreedit(static_cast<const QInputMethodEvent&>(*event));
        }
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::DragLeave:
        case QEvent::Leave:
            // Returning true at once keeps the widget's own handlers from acting on the input a
            // second time. It also leaves the widget untouched after the handlers, which may have
            // destroyed the window.
            owner_.handleEvent(*event);
            return true;
        case QEvent::FocusOut:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // The capture ends before the deactivation is translated, so handlers hear of the lost
            // capture first.
            if (event->type() == QEvent::WindowDeactivate && owner_.hasCapture()) {
                owner_.sendCaptureChanged();
            }
            owner_.handleEvent(*event);
            return QWidget::event(event);
        // Sent when a modal window blocks this one; the capture cannot go on without input.
        case QEvent::WindowBlocked:
            if (owner_.hasCapture()) {
                owner_.sendCaptureChanged();
            }
            return QWidget::event(event);
        case QEvent::ChildPolished:
            // Drawing areas inside the window take no input of their own: it all
            // goes to the window, as the class procedure expects. Boxes owned by
            // the window are windows of their own and keep theirs.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                // This is done at polishing, not when the child is added: by then the child is
                // fully constructed, so its real type and its property can be read.
                if (!child->isWindow() && qobject_cast<QMenuBar*>(child) == nullptr &&
                    !child->property(kOwnInputProperty).toBool()) {
                    child->setAttribute(Qt::WA_TransparentForMouseEvents, true);
                }
            }
            return QWidget::event(event);
        case QEvent::Show:
        case QEvent::ScreenChangeInternal:
            owner_.forgetPixelRatio();
            return QWidget::event(event);
        case QEvent::Move:
            // The cached ratio is dropped before the message goes out, because a move may have
            // taken the window to another screen and handlers may ask for client sizes.
            owner_.forgetPixelRatio();
            owner_.sendPlacement(true, false);
            return QWidget::event(event);
        case QEvent::Resize:
            owner_.sendPlacement(false, true);
            return QWidget::event(event);
        default:
            return QWidget::event(event);
        }
    }

    void closeEvent(QCloseEvent* event) override
    {
        // The window's procedures decide what closing means; the widget stays until it is destroyed.
        event->ignore();
        // The message takes the usual path, so the close handler runs only if defaultProc is
        // reached.
        Message message;
        message.type = MessageType::Close;
        owner_.sendMessage(message);
    }

private:
    Window& owner_;
};

// Works before and after the child is polished: the property stops ManagerWidget from making it
// transparent later, and clearing the attribute undoes that if it has already happened.
void keepOwnInput(QWidget& child)
{
    child.setProperty(kOwnInputProperty, true);
    child.setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

// The window's private state. It must outlive the widget, whose connections and queued calls reach
// it through the Window.
struct Window::Impl {
    ManagerWidget* widget = nullptr;
    // Not deleted by Window directly. It returns to null when the bar is destroyed, so code here
    // tests it before use.
    QMenuBar* menuBar = nullptr;
    std::wstring status;
    TranslationState translation;
    DropTarget dropTarget;
    QTimer hover;
    bool hoverArmed = false;
    // Restarting a timer on every move costs more than the move; the timer
    // instead waits out what is left of the rest when it fires.
    std::chrono::steady_clock::time_point lastMove;
    // Set by the destructor for the innermost message being handled.
    bool* destroyed = nullptr;
    // Kept between events to reuse its storage. Only the outermost handleEvent may use it, since a
    // nested one would clear the list still being walked.
    std::vector<Message> messages;
    int handling = 0;
    // Asking the screen for the ratio on every event is slow; it changes only
    // when the window is shown, moved or put on another screen.
    double ratio = 0.0;
    // True while a Size message is queued, so that a run of resizes leads to one message.
    bool sizePending = false;
    // Client position of the last mouse move, reported by the hover message.
    int lastX = 0;
    int lastY = 0;
};

void setClassProcedure(ClassProcedure procedure)
{
    classProcedure = std::move(procedure);
}

Window::Window() : impl_(std::make_unique<Impl>())
{
    impl_->widget = new ManagerWidget(*this);
    impl_->widget->setMinimumSize(128, 128);
    auto* layout = new QVBoxLayout(impl_->widget);
    layout->setContentsMargins(0, 0, 0, 0);
    // The drawing area, once made, fills all of it below the menu bar.
    layout->setSpacing(0);
    impl_->hover.setSingleShot(true);
    impl_->hover.setInterval(kHoverMilliseconds);
    // The widget is the connection's context, so the connection ends with it.
    QObject::connect(&impl_->hover, &QTimer::timeout, impl_->widget, [this] { hoverElapsed(); });
    windows.push_back(this);
}

Window::~Window()
{
    // Tells the handleEvent now running, if there is one, that its window is gone.
    if (impl_->destroyed != nullptr) {
        *impl_->destroyed = true;
    }
    // The window leaves the list before the update, or a capture it still holds would keep the
    // popup watch installed.
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    PopupWatch::update();
    impl_->hover.stop();
    // Deleted here, while impl_ still exists, because a menu bar going down with the widget can
    // run the handler that reads impl_->menuBar.
    delete impl_->widget;
}

void Window::setTitle(const std::wstring& title)
{
    impl_->widget->setWindowTitle(QString::fromStdWString(title));
}

void Window::setRole(const std::string& role)
{
    impl_->widget->setWindowRole(QString::fromStdString(role));
}

// Takes logical pixels and includes the menu bar, unlike clientWidth and clientHeight: a width of
// 800 at ratio 2 is a client width of 1600.
void Window::resize(int width, int height)
{
    impl_->widget->resize(width, height);
}

void Window::show()
{
    impl_->widget->show();
}

void Window::showMaximized()
{
    impl_->widget->showMaximized();
}

bool Window::isVisible() const
{
    return impl_->widget->isVisible();
}

bool Window::isMaximized() const
{
    return impl_->widget->isMaximized();
}

bool Window::isMinimized() const
{
    return impl_->widget->isMinimized();
}

void Window::setEnabled(bool enabled)
{
    impl_->widget->setEnabled(enabled);
    if (!enabled) {
        // The toolkit disables a widget's windows with it; a box already open
        // over this window must keep taking input.
        for (QWidget* child : impl_->widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A child disabled by a call of its own carries this attribute and stays disabled;
            // only those disabled along with the window are enabled again.
            if (child->isWindow() && !child->testAttribute(Qt::WA_ForceDisabled)) {
                child->setEnabled(true);
            }
        }
    }
}

bool Window::isEnabled() const
{
    return impl_->widget->isEnabled();
}

void Window::setGeometry(const Geometry& geometry)
{
    impl_->widget->setGeometry(geometry.x, geometry.y, geometry.width, geometry.height);
}

Window::Geometry Window::geometry() const
{
    const QRect g = impl_->widget->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

// Places the corner of the window's frame, while setGeometry places the area inside the frame.
void Window::move(int x, int y)
{
    impl_->widget->move(x, y);
}

void Window::setMinimumSize(int width, int height)
{
    impl_->widget->setMinimumSize(width, height);
}

namespace {

int menuBarHeight(const QMenuBar* bar)
{
    // Tests isHidden, not isVisible: a bar in a window not yet shown is not visible, but its
    // height already counts.
    return bar != nullptr && !bar->isHidden() ? bar->height() : 0;
}

}  // namespace

int Window::clientTop() const
{
    return static_cast<int>(menuBarHeight(impl_->menuBar) * devicePixelRatio());
}

int Window::clientWidth() const
{
    return static_cast<int>(impl_->widget->width() * devicePixelRatio());
}

int Window::clientHeight() const
{
    // A window lower than its menu bar has a client height of 0. With a height of 600, a bar of 25
    // and a ratio of 1.5, the result is 575 * 1.5 cut to 862.
    const int logical = std::max(0, impl_->widget->height() - menuBarHeight(impl_->menuBar));
    return static_cast<int>(logical * devicePixelRatio());
}

double Window::devicePixelRatio() const
{
    // Zero means not known; the ratio is asked for once and kept until forgetPixelRatio.
    if (impl_->ratio <= 0.0) {
        impl_->ratio = impl_->widget->devicePixelRatioF();
    }
    return impl_->ratio;
}

void Window::forgetPixelRatio()
{
    impl_->ratio = 0.0;
}

void Window::clientToScreen(int& x, int& y) const
{
    const double ratio = devicePixelRatio();
    // The client origin is the point just below the menu bar, in logical pixels until scaled. If
    // it lies at (100, 75) and the ratio is 2, client (10, 20) becomes (210, 170).
    const QPoint origin = impl_->widget->mapToGlobal(QPoint(0, menuBarHeight(impl_->menuBar)));
    x += static_cast<int>(origin.x() * ratio);
    y += static_cast<int>(origin.y() * ratio);
}

void Window::screenToClient(int& x, int& y) const
{
    // Converting (0, 0) yields the client origin itself, so subtracting it exactly reverses
    // clientToScreen, rounding included.
    int originX = 0;
    int originY = 0;
    clientToScreen(originX, originY);
    x -= originX;
    y -= originY;
}

void Window::setStatusText(const std::wstring& text)
{
    impl_->status = text;
}

std::wstring Window::statusText() const
{
    return impl_->status;
}

void Window::setCloseHandler(std::function<void()> handler)
{
    impl_->widget->onClose = std::move(handler);
}

// Runs the handlers at once and returns whether the message was handled. The class procedure's
// answer is final; a hook that returns false lets defaultProc try.
bool Window::sendMessage(const Message& message)
{
    if (classProcedure) {
        return classProcedure(*this, message);
    }
    if (hook_ != nullptr) {
        return hook_->windowProc(*this, message) || defaultProc(message);
    }
    return defaultProc(message);
}

bool Window::defaultProc(const Message& message)
{
    switch (message.type) {
    // The context menu request goes back through sendMessage so the procedures can handle it. The
    // position is already in client coordinates and is not shifted again.
    case MessageType::RButtonUp: {
        Message menu;
        menu.type = MessageType::ContextMenu;
        menu.x = message.x;
        menu.y = message.y;
        return sendMessage(menu);
    }
    case MessageType::Close:
        if (impl_->widget->onClose) {
            impl_->widget->onClose();
        }
        // A close counts as handled even when no handler is set.
        return true;
    case MessageType::SysCommand:
        if (message.key == kSystemCommandCaptionMove) {
            runMoveLoop(*this);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Translates one toolkit event into any number of messages and sends them in order. Handlers may
// cause further events on this window or destroy it, so each call has its own flag and, when
// nested, its own list.
void Window::handleEvent(const QEvent& event)
{
    // The outermost event reuses the window's list; one a handler causes meanwhile has its own.
    std::vector<Message> nestedMessages;
    std::vector<Message>& messages = impl_->handling == 0 ? impl_->messages : nestedMessages;
    messages.clear();
    const double ratio = devicePixelRatio();
    const bool drag = event.type() == QEvent::DragEnter || event.type() == QEvent::DragMove ||
                      event.type() == QEvent::Drop || event.type() == QEvent::DragLeave;
    if (drag) {
        impl_->dropTarget.translate(event, ratio, messages);
    } else {
        translateEvent(event, ratio, impl_->translation, messages);
    }
    // A drag event needs its answer even when it produced no message.
    if (messages.empty()) {
        if (drag) {
            impl_->dropTarget.answer(const_cast<QEvent&>(event));
        }
        return;
    }
    const int top = static_cast<int>(menuBarHeight(impl_->menuBar) * ratio);
    // A handler may destroy the window; the rest of its messages then go nowhere.
    bool destroyed = false;
    // A nested call puts its own flag in place of the enclosing call's, which is kept here to be
    // restored or passed the news.
    bool* const outer = impl_->destroyed;
    impl_->destroyed = &destroyed;
    ++impl_->handling;
    bool skipCharacters = false;
    // The flag is tested before the list, because the list may have gone with the window.
    for (std::size_t i = 0; !destroyed && i < messages.size(); ++i) {
        Message& message = messages[i];
        // Only messages with a pointer position are shifted; for the others y may mean something
        // else or nothing.
        switch (message.type) {
        case MessageType::MouseMove:
        case MessageType::LButtonDown:
        case MessageType::LButtonUp:
        case MessageType::RButtonDown:
        case MessageType::RButtonUp:
        case MessageType::MButtonDown:
        case MessageType::MButtonUp:
        case MessageType::MouseWheel:
        case MessageType::ContextMenu:
        case MessageType::DragOver:
        case MessageType::Drop:
            message.y -= top;
            break;
        default:
            break;
        }
        // Comes after the shift, since clientToScreen expects client coordinates and adds the menu
        // bar's height itself.
        if (message.drop != nullptr) {
            message.drop->screenX = message.x;
            message.drop->screenY = message.y;
            clientToScreen(message.drop->screenX, message.drop->screenY);
        }
        if (message.type == MessageType::MouseMove) {
            impl_->lastX = message.x;
            impl_->lastY = message.y;
            if (impl_->hoverArmed) {
                impl_->lastMove = std::chrono::steady_clock::now();
            }
        }
        // A key handler can ask for the characters of its key to be dropped. In a list of KeyDown
        // and Char, such a request skips the Char; the next key down in the list decides anew.
        if (message.type == MessageType::Char || message.type == MessageType::SysChar) {
            if (!skipCharacters) {
                sendMessage(message);
            }
            continue;
        }
        if (message.type == MessageType::KeyDown || message.type == MessageType::SysKeyDown) {
            (void)takeDiscardCharMessages();
            // The handler's running time is measured and passed to noteKeyHandled with the key's
            // message.
            const auto begin = std::chrono::steady_clock::now();
            sendMessage(message);
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - begin);
            // The translation state belongs to the window and may be touched only if the handler
            // left it alive.
            if (!destroyed) {
                noteKeyHandled(impl_->translation, message, static_cast<std::uint64_t>(spent.count()));
            }
            // Taken after the handler to read its request; the call before the handler cleared one
            // left from earlier.
            skipCharacters = takeDiscardCharMessages();
            continue;
        }
        sendMessage(message);
    }
    // From here nothing of the window may be touched. The enclosing call is told as well, since it
    // works on the same window and must stop too.
    if (destroyed) {
        if (outer != nullptr) {
            *outer = true;
        }
        return;
    }
    impl_->destroyed = outer;
    --impl_->handling;
    // The drag is answered last, after the handlers have seen the message.
    if (drag) {
        impl_->dropTarget.answer(const_cast<QEvent&>(event));
    }
}

void Window::sendCaptureChanged()
{
    // Cleared before the message goes out, so a handler that calls releaseCapture finds nothing
    // held and no second message follows.
    captured_ = false;
    PopupWatch::update();
    Message message;
    message.type = MessageType::CaptureChanged;
    sendMessage(message);
}

// Reports the outer placement at once, in logical pixels, and after a resize queues a Size message
// with the client size in device pixels.
void Window::sendPlacement(bool moved, bool sized)
{
    Message message;
    message.type = MessageType::WindowPosChanged;
    message.moved = moved;
    message.sized = sized;
    message.maximized = isMaximized();
    message.flag = isMinimized();
    const Geometry g = geometry();
    message.x = g.x;
    message.y = g.y;
    message.width = g.width;
    message.height = g.height;
    sendMessage(message);
    if (sized && !impl_->sizePending) {
        // The size message waits until the window's layout has placed the
        // drawing area, so its handler sees the area it draws on.
        impl_->sizePending = true;
        // The widget is the context of the queued call, so the call is dropped if the window is
        // destroyed first.
        QMetaObject::invokeMethod(
            impl_->widget,
            [this] {
                // Cleared before sending, so a resize made by the handler can queue another
                // message. The sizes are read only now and thus cover all resizes since.
                impl_->sizePending = false;
                Message size;
                size.type = MessageType::Size;
                size.flag = isMinimized();
                size.width = clientWidth();
                size.height = clientHeight();
                sendMessage(size);
            },
            Qt::QueuedConnection);
    }
}

void Window::setCapture()
{
    if (!captured_) {
        captured_ = true;
        PopupWatch::update();
    }
}

void Window::releaseCapture()
{
    // Without a capture nothing is sent, so a repeated release has no effect.
    if (captured_) {
        sendCaptureChanged();
    }
}

void Window::setFocus()
{
    impl_->widget->setFocus(Qt::OtherFocusReason);
}

bool Window::hasFocus() const
{
    return impl_->widget->hasFocus();
}

bool Window::isActive() const
{
    return impl_->widget->isActiveWindow();
}

void Window::activate()
{
    impl_->widget->raise();
    impl_->widget->activateWindow();
}

void Window::setInputMethodEnabled(bool enabled)
{
    if (impl_->widget->testAttribute(Qt::WA_InputMethodEnabled) == enabled) {
        return;
    }
    impl_->widget->setAttribute(Qt::WA_InputMethodEnabled, enabled);
    // The input method serves the focused widget, so a window without focus has nothing to
    // announce.
    if (QGuiApplication::instance() != nullptr && impl_->widget->hasFocus()) {
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
}

bool Window::isInputMethodEnabled() const
{
    return impl_->widget->testAttribute(Qt::WA_InputMethodEnabled);
}

// Changes the client and ends the old one's composition. The old client is still called here, so
// it must be replaced, or cleared with null, before it is destroyed.
void Window::setInputMethodClient(InputMethodClient* client)
{
    InputMethodClient* previous = impl_->widget->inputClient;
    if (previous == client) {
        return;
    }
    impl_->widget->inputClient = client;
    impl_->translation.composing = false;
    if (previous != nullptr) {
        // An empty preedit makes the old client drop the composition it was showing.
        previous->inputMethodPreedit(std::wstring(), 0);
    }
    if (QGuiApplication::instance() != nullptr && impl_->widget->hasFocus()) {
        // A composition under way belongs to the old client; the new one starts afresh.
        QGuiApplication::inputMethod()->reset();
    }
    updateInputMethod();
}

InputMethodClient* Window::inputMethodClient() const
{
    return impl_->widget->inputClient;
}

// To be called when the client's text or cursor changed: the input method then asks everything
// again through inputMethodQuery. Without focus or with input methods off it does nothing.
void Window::updateInputMethod()
{
    if (QGuiApplication::instance() != nullptr && impl_->widget->hasFocus() &&
        impl_->widget->testAttribute(Qt::WA_InputMethodEnabled)) {
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    }
}

// Arming again starts the rest period afresh, even if the pointer has not moved.
void Window::trackMouseHover(bool armed)
{
    impl_->hoverArmed = armed;
    if (armed) {
        impl_->lastMove = std::chrono::steady_clock::now();
        impl_->hover.start(kHoverMilliseconds);
    } else {
        impl_->hover.stop();
    }
}

bool Window::isHoverTracked() const
{
    return impl_->hoverArmed;
}

void Window::hoverElapsed()
{
    if (!impl_->hoverArmed) {
        return;
    }
    const auto rested = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              impl_->lastMove);
    // Armed at 0 ms with the last move at 150 ms, the timer fires at 400 after a rest of 250; it
    // starts again for 150 and reports at 550.
    if (rested.count() < kHoverMilliseconds) {
        impl_->hover.start(static_cast<int>(kHoverMilliseconds - rested.count()));
        return;
    }
    // One message per arming, as the tracking it stands for.
    impl_->hoverArmed = false;
    Message message;
    message.type = MessageType::MouseHover;
    message.x = impl_->lastX;
    message.y = impl_->lastY;
    // Tracking is already off at this point, so the handler may arm it again for the next rest.
    sendMessage(message);
}

void Window::setMenuBar(QMenuBar* bar)
{
    if (impl_->menuBar == bar) {
        return;
    }
    impl_->menuBar = bar;
    if (bar != nullptr) {
        impl_->widget->layout()->setMenuBar(bar);
        // Its maker may destroy it before the window goes.
        QObject::connect(bar, &QObject::destroyed, impl_->widget, [this, bar] {
            // A bar replaced earlier may be destroyed later; that must not clear the pointer to
            // its successor.
            if (impl_->menuBar == bar) {
                impl_->menuBar = nullptr;
            }
        });
        // An explicit show also clears the bar's hidden state before the window itself is shown,
        // so menuBarHeight counts it.
        bar->show();
    }
}

void Window::setMenuEnabled(int position, bool enabled)
{
    // Positions count from 0, and one out of range is ignored. Without a bar menuCount is 0, so
    // the null pointer is not reached.
    if (position >= 0 && position < menuCount()) {
        impl_->menuBar->actions()[position]->setEnabled(enabled);
    }
}

bool Window::isMenuEnabled(int position) const
{
    return position >= 0 && position < menuCount() && impl_->menuBar->actions()[position]->isEnabled();
}

int Window::menuCount() const
{
    return impl_->menuBar != nullptr ? static_cast<int>(impl_->menuBar->actions().size()) : 0;
}

QWidget* Window::widget() const
{
    return impl_->widget;
}

// Refers to the live list, which changes as windows come and go; copy it before running handlers
// while walking it.
const std::vector<Window*>& Window::allWindows()
{
    return windows;
}

// Matches only a window's own top-level widget; a child inside it, a null or a foreign widget
// gives null.
Window* Window::fromWidget(const QWidget* widget)
{
    for (Window* window : windows) {
        if (window->impl_->widget == widget) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace Platform::Ui
