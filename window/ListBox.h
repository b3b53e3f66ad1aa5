#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Screen.h"

namespace Platform::Ui {
class ListPopup;
class Window;
}  // namespace Platform::Ui

namespace Window {

// The one drop-down list of the process: widgets that offer a choice of one open their
// choices here, below themselves. Each entry runs its callable when chosen. At most one list
// is open; while it is, a click in the program's windows only closes it.
class ListBox {
public:
    // Makes the list on first use, closes an open one and forgets the current entry.
    // Returns its argument, so callers can pass themselves through.
    static void* initialize(void* owner = nullptr);
    // An index already present keeps its first callable.
    static void addItem(const std::wstring& text, std::function<void()> callable, bool makeCurrent);
    // (x, y) in the host's client pixels; the list opens below the anchor, or above the point
    // when it would pass the bottom of the desktop. Ignored while a list is open.
    static void show(Platform::Ui::Window* host, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t anchorHeight, const void* owner);
    static void hide();
    // Runs the selected entry; the list stays open.
    static void execute();
    // Selects the entry delta rows away (the first without a selection, the last at most)
    // and runs it.
    static void moveSelection(std::int32_t delta);

    static bool isShown();
    static const void* getOwner();
    // Null before the first use.
    static Platform::Ui::ListPopup* getWindow();

    // Outer height of a list of count rows beside a main window of that height: at most a
    // quarter of the window, but never less than 256, plus the frame.
    static std::int32_t listHeight(std::int32_t count, std::int32_t itemHeight, std::int32_t mainHeight);
    // The desktop rectangle of the list, from the desktop point of the anchor.
    static Platform::Ui::ScreenRect placement(std::int32_t screenX, std::int32_t screenY, std::int32_t width,
                                              std::int32_t height, std::int32_t anchorHeight,
                                              const Platform::Ui::ScreenRect& desktop);

    // Tests only: the screens the list is placed on instead of the real ones; empty: real.
    static void setScreensForTest(std::optional<std::vector<Platform::Ui::ScreenRect>> screens);
    // Tests only: the main window's height instead of the real one; empty: real.
    static void setMainHeightForTest(std::optional<std::int32_t> height);
    // Tests only: closes the list and forgets the window.
    static void reset();
};

}  // namespace Window
