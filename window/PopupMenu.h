#pragma once

#include <functional>

#include "window/BaseMenu.h"

namespace Window {

// A context menu: built on the stack, shown once at the pointer over the main
// window, destroyed. Its ids start at 40000 again.
class PopupMenu : public RootMenu {
public:
    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // The on-close callable runs whether or not an item was chosen, before the
    // chosen command; the command runs after the menu has closed.
    void show(std::function<void()> onClose = {});

    struct Point {
        int x = 0;
        int y = 0;
    };
    // True while a context menu is open and while its chosen command runs.
    static bool active;
    // Where the last context menu opened, in desktop pixels.
    static Point position;
};

}  // namespace Window
