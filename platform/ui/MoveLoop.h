#pragma once

namespace Platform::Ui {

class Window;

// The system command that moves a window by its caption (key of a SysCommand message).
inline constexpr int kSystemCommandCaptionMove = 0xF012;

// The caption drag of a window that draws its own caption: the window holds the pointer and
// follows it until the button is released (Escape puts it back), and only then returns, so
// the caller can tell from the window's place whether it moved.
void runMoveLoop(Window& window);

}  // namespace Platform::Ui
