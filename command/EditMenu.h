#pragma once

namespace Menu {

// Stand-in: the edit menu has no items yet. Start-up creates and releases it in its place.
class EditMenu {
public:
    EditMenu();
    ~EditMenu();
    EditMenu(const EditMenu&) = delete;
    EditMenu& operator=(const EditMenu&) = delete;

    // Stand-in: builds no items yet.
    void createMenu();
};

}  // namespace Menu
