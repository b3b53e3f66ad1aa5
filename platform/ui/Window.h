#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/InputMethodClient.h"
#include "platform/ui/WindowMessage.h"

class QEvent;
class QMenuBar;
class QWidget;

namespace Platform::Ui {

class Window;

// A window's own procedure, kept by the window as its user data.
class WindowHook {
public:
    // True when the message was handled; false lets the default procedure have it.
    virtual bool windowProc(Window& window, const Message& message) = 0;

protected:
    ~WindowHook() = default;
};

// The procedure every window of the program shares; it sees each message
// first and decides whether the window's hook gets it. Without one, the hook
// (or the default procedure) gets every message.
using ClassProcedure = std::function<bool(Window& window, const Message& message)>;
void setClassProcedure(ClassProcedure procedure);

// The one top-level window class of the program. It tracks the mouse, takes
// file drops, translates its toolkit events into messages and passes them
// through the class procedure.
class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void setTitle(const std::wstring& title);
    // X11 window role; lets outside tools tell the main window from boxes with the same caption.
    void setRole(const std::string& role);
    void resize(int width, int height);
    void show();
    void showMaximized();
    bool isVisible() const;
    bool isMaximized() const;
    bool isMinimized() const;
    // A disabled window takes no input and no drops; it stays as visible as it
    // was, and the windows it owns keep their own state.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    // Placement of the window's client area on the desktop, in the toolkit's pixels.
    struct Geometry {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    void setGeometry(const Geometry& geometry);
    Geometry geometry() const;
    void move(int x, int y);
    // The smallest size the user may give the window.
    void setMinimumSize(int width, int height);
    // Size of the drawing area (below the menu bar) in device pixels.
    int clientWidth() const;
    int clientHeight() const;
    double devicePixelRatio() const;
    // Desktop position of a client point, in device pixels.
    void clientToScreen(int& x, int& y) const;
    // Client point of a desktop position, in device pixels.
    void screenToClient(int& x, int& y) const;

    // The status text the footer shows; kept for readers of the footer.
    void setStatusText(const std::wstring& text);
    std::wstring statusText() const;
    // What the default procedure does when the window is asked to close.
    void setCloseHandler(std::function<void()> handler);

    void setHook(WindowHook* hook) { hook_ = hook; }
    WindowHook* hook() const { return hook_; }
    // Passes a message through the class procedure as if the window had received it.
    bool sendMessage(const Message& message);
    // What a window does with a message its hook left: a right release
    // becomes a context-menu message, a close runs the close handler, the
    // caption-move system command runs the move loop.
    bool defaultProc(const Message& message);

    // The press's implicit grab: releasing it, an opening modal window and
    // deactivation send the capture-changed message at once.
    void setCapture();
    void releaseCapture();
    bool hasCapture() const { return captured_; }

    void setFocus();
    bool hasFocus() const;
    bool isActive() const;
    void activate();
    // The input method reaches the window only while a target wants text.
    void setInputMethodEnabled(bool enabled);
    bool isInputMethodEnabled() const;
    // The target the input method's queries and compositions reach; null: none. Leaving the
    // client drops the composition it was shown.
    void setInputMethodClient(InputMethodClient* client);
    InputMethodClient* inputMethodClient() const;
    // Tells the input method that the client's caret, font or text moved.
    void updateInputMethod();
    // Arms the hover message: it comes once the pointer rested 400 ms; moves restart the wait.
    void trackMouseHover(bool armed);
    bool isHoverTracked() const;

    // Shows the bar above the drawing area; the window owns it from then on.
    void setMenuBar(QMenuBar* bar);
    void setMenuEnabled(int position, bool enabled);
    bool isMenuEnabled(int position) const;
    int menuCount() const;

    QWidget* widget() const;
    // Every window of the class that exists, in creation order.
    static const std::vector<Window*>& allWindows();
    // The window of a toolkit widget of the class, else null.
    static Window* fromWidget(const QWidget* widget);

private:
    friend class ManagerWidget;
    void handleEvent(const QEvent& event);
    void sendCaptureChanged();
    void hoverElapsed();
    void sendPlacement(bool moved, bool sized);
    void forgetPixelRatio();
    // Device pixels of the menu bar above the drawing area.
    int clientTop() const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    WindowHook* hook_ = nullptr;
    bool captured_ = false;
};

}  // namespace Platform::Ui
