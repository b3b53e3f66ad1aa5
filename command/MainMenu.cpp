#include "command/MainMenu.h"

namespace Menu {

MainMenu::MainMenu()
{
    file.createMenu();
    edit.createMenu();
    display.createMenu();
    setting.createMenu();
    etc.createMenu();
}

}  // namespace Menu
