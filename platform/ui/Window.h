#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace Platform::Ui {

// The one top-level window class of the program.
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
    bool isVisible() const;
    // Footer text along the bottom edge; an empty text clears it.
    void setStatusText(const std::wstring& text);
    std::wstring statusText() const;
    // Called when the user or the window manager asks the window to close.
    void setCloseHandler(std::function<void()> handler);

    QWidget* widget() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Ui
