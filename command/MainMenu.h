#pragma once

#include "command/DisplayMenu.h"
#include "command/EditMenu.h"
#include "command/EtcMenu.h"
#include "command/FileMenu.h"
#include "command/SettingMenu.h"

namespace Menu {

// The five main menus, built in menu-bar order.
class MainMenu {
public:
    // Builds the five menus and gives the bar their build for its rebuilds.
    MainMenu();
    ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // The five menus in bar order; the order decides which item keeps a default
    // key that two items share.
    void createMenus();

    FileMenu file;
    EditMenu edit;
    DisplayMenu display;
    SettingMenu setting;
    EtcMenu etc;
};

}  // namespace Menu
