#pragma once

#include <memory>
#include <string>

#include "platform/os/ErrorCode.h"
#include "platform/ui/Screen.h"

class QLabel;

namespace Platform::Ui {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

ScreenPoint cursorPosition();
// The height of the mouse cursor's image in device pixels: the cursor theme's
// size (XCURSOR_SIZE) when set, else 32, times the screen's pixel ratio.
int cursorHeight();

// The program's one tooltip window: a borderless label that shows its text
// without wrapping, stays where it is placed and hides only when told (the
// toolkit's own tooltip hides by rules of its own).
class ToolTipWindow {
public:
    // Refused with kFail where no widget can be made: without the toolkit's
    // application object or off its thread.
    static Os::HResult create(std::unique_ptr<ToolTipWindow>& window);
    ~ToolTipWindow();
    ToolTipWindow(const ToolTipWindow&) = delete;
    ToolTipWindow& operator=(const ToolTipWindow&) = delete;

    // The window takes the size of the text.
    void setText(const std::wstring& text);
    std::wstring text() const;
    // Top-left corner on the desktop.
    void move(ScreenPoint point);
    void setVisible(bool shown);
    bool isVisible() const;
    ScreenRect rect() const;

private:
    ToolTipWindow();
    QLabel* label_;
};

}  // namespace Platform::Ui
