#pragma once

#include <cstdint>

class QWidget;

namespace Platform::Ui {

class Window;

// The window system's id of the window (an X11 window id), made on first use;
// plug-ins own their dialogs by it. 0 for no window.
std::uint64_t nativeWindowId(const Window* window);
// The id of the top-level window (a dialog) that holds the control.
std::uint64_t dialogWindowId(QWidget* control);

}  // namespace Platform::Ui
