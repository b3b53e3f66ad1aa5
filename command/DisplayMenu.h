#pragma once

namespace Menu {

// Stand-in: the display menu has no items yet. Start-up creates and releases it in its place.
class DisplayMenu {
public:
    DisplayMenu();
    ~DisplayMenu();
    DisplayMenu(const DisplayMenu&) = delete;
    DisplayMenu& operator=(const DisplayMenu&) = delete;

    // Stand-in: builds no items yet.
    void createMenu();
};

}  // namespace Menu
