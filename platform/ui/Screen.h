#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Platform::Ui {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Every screen's geometry, in device pixels of the desktop.
std::vector<ScreenRect> screenRects();
// The union of the screens; empty for no screen.
ScreenRect virtualScreen(const std::vector<ScreenRect>& screens);

// Moves the pointer to a desktop position (its position: cursorPosition of ToolTip.h).
void setCursorPosition(int x, int y);

// Reads the pixel of the desktop at (x, y); nothing where no screen shows one.
struct ScreenColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};
std::optional<ScreenColor> readScreenPixel(int x, int y);

}  // namespace Platform::Ui
