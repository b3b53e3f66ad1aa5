#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Screen.h"
#include "platform/ui/ToolTip.h"

namespace Window {

// The program's one tooltip, placed by the program next to the mouse or a
// control. Each showing names how long the tip stays: 0 until something hides
// it, a positive number of milliseconds, or a negative number for until the
// mouse moves or a button is pressed. A new showing replaces text, place and
// duration. The window is made on the first showing and goes at exit.
class ToolTips {
public:
    static constexpr std::size_t kMaxText = 1023;
    static constexpr std::int32_t kBelowWindowDuration = 3000;

    // The point may move left so that the tip ends at the right edge of the desktop.
    static void show(Platform::Ui::ScreenPoint point, const std::wstring& text, std::int32_t duration);
    // One cursor height below the cursor.
    static void showAtCursor(const std::wstring& text, std::int32_t duration);
    static void showFormatAtCursorUntilMove(const wchar_t* format, ...);
    static void showFormatAtCursor(const wchar_t* format, ...);
    // Explains a refused entry one pixel below the window, for three seconds.
    static void showBelowWindow(const Platform::Ui::ScreenRect& window, const std::wstring& caption,
                                const std::wstring& text);
    static void hide();
    // Hides a tip that stays until the mouse moves.
    static void hideOnMove();

    static bool isShown();
    static std::int32_t getDuration();
    // The shown text, after translation and cutting.
    static const std::wstring& getText();
    // Null before the first showing.
    static const Platform::Ui::ToolTipWindow* getWindow();

    // Tests only: hides the tip and forgets the window.
    static void reset();
};

}  // namespace Window
