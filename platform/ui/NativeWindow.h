#pragma once

#include <cstdint>

namespace Platform::Ui {

class Window;

// The window system's id of the window (an X11 window id), made on first use;
// plug-ins own their dialogs by it. 0 for no window.
std::uint64_t nativeWindowId(const Window* window);

}  // namespace Platform::Ui
