#pragma once

namespace Menu {

// Stand-in: the setting menu has no items yet. Start-up creates and releases it in its place.
class SettingMenu {
public:
    SettingMenu();
    ~SettingMenu();
    SettingMenu(const SettingMenu&) = delete;
    SettingMenu& operator=(const SettingMenu&) = delete;

    // Stand-in: builds no items yet.
    void createMenu();
};

}  // namespace Menu
