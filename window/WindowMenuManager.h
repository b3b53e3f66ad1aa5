#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform::Ui {
class Window;
}

namespace Window {

// The main window's menu bar. Stand-in: the five top menus are empty, and the
// command table holds what was put into it.
class WindowMenuManager {
public:
    static constexpr int kTopMenuCount = 5;

    WindowMenuManager();
    WindowMenuManager(const WindowMenuManager&) = delete;
    WindowMenuManager& operator=(const WindowMenuManager&) = delete;

    // Shows the bar on the window.
    void setWindowMenu(Platform::Ui::Window& window);
    // Enables or greys the five top menus.
    void enableTopMenus(bool enabled);
    // Runs the command of the id; false when there is none.
    bool runCommand(int id);

    std::unordered_map<int, std::function<void()>> commands;

protected:
    ~WindowMenuManager() = default;

private:
    Platform::Ui::Window* menuWindow_ = nullptr;
};

}  // namespace Window
