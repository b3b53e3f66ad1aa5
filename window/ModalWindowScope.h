#pragma once

#include <unordered_map>

namespace Platform::Ui {
class Window;
}

namespace Window {

// Held on the stack while a modal window runs: playback stops and the main and
// floating windows take no input. Ending it enables again exactly the windows
// it disabled, so a window already disabled (by an outer scope too) stays so.
class ModalWindowScope {
public:
    ModalWindowScope();
    ~ModalWindowScope();
    ModalWindowScope(const ModalWindowScope&) = delete;
    ModalWindowScope& operator=(const ModalWindowScope&) = delete;

private:
    // Each window with whether it was enabled when the scope began.
    std::unordered_map<Platform::Ui::Window*, bool> windows_;
};

}  // namespace Window
