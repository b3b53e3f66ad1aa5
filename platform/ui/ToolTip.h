#pragma once

#include <string>

namespace Platform::Ui {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

ScreenPoint cursorPosition();
// The height of the mouse cursor's image in device pixels.
int cursorHeight();

// Shows a tooltip at a screen point for that many milliseconds; with -1 it
// hides on the next mouse move over the program's windows.
void showToolTip(const std::wstring& text, ScreenPoint point, int durationMs);

}  // namespace Platform::Ui
