#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "media/RenderTargetWindow.h"
#include "platform/ui/SystemMenu.h"
#include "platform/ui/Window.h"

namespace Window {

class WindowClient;

// The top-level window of a detached panel, of the program's one window class
// and owned by the main window. Closing it hides the panel.
class WindowFloating : public Platform::Ui::WindowHook, public Media::RenderTargetWindow {
public:
    static constexpr std::int32_t kFirstSystemCommand = 50000;

    explicit WindowFloating(WindowClient& client);
    ~WindowFloating() override;
    WindowFloating(const WindowFloating&) = delete;
    WindowFloating& operator=(const WindowFloating&) = delete;

    // Creates the window at the panel's saved place, fitted to the screens.
    void createWindow();
    // Id 50000 + the number of commands so far; the caption passes the language table.
    std::int32_t insertSystemMenuItem(const std::wstring& caption, std::function<void()> callback,
                                      std::int32_t position);
    bool windowProc(Platform::Ui::Window& window, const Platform::Ui::Message& message) override;

    Platform::Ui::Window& getWindow() { return *window_; }
    Platform::Ui::SystemMenu& getSystemMenu() { return systemMenu_; }
    // Shows the window's own menu at a client point; the chosen command arrives as a system command.
    void showSystemMenu(std::int32_t x, std::int32_t y);
    // The same from a control of the panel: the chosen command runs posted, since it may
    // rebuild the panel, and the control with it.
    void openSystemMenu(std::int32_t x, std::int32_t y);

    WindowClient& client;
    std::unordered_map<std::int32_t, std::function<void()>> commands;

private:
    Platform::Ui::SystemMenu systemMenu_;
    std::unique_ptr<Platform::Ui::Window> window_;
};

}  // namespace Window
