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
    MainMenu();

    // After a change of the interface language or of the layouts: the bar is
    // emptied, its captions renewed and the five menus built again in order.
    void rebuild();

    FileMenu file;
    EditMenu edit;
    DisplayMenu display;
    SettingMenu setting;
    EtcMenu etc;
};

}  // namespace Menu
