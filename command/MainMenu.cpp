/*
 * Builds the five menus on construction and hands createMenus to the window service as its rebuild
 * callback. The destructor clears that callback, because it captures this object and must not
 * outlive it.
 */
#include "command/MainMenu.h"

#include "core/Singleton.h"
#include "window/WindowService.h"

namespace Menu {

MainMenu::MainMenu()
{
    createMenus();
    if (auto* windows = System::Singleton<Window::WindowService>::getInstance()) {
        windows->menuBuilder = [this] { createMenus(); };
    }
}

MainMenu::~MainMenu()
{
    if (auto* windows = System::Singleton<Window::WindowService>::getInstance()) {
        windows->menuBuilder = nullptr;
    }
}

void MainMenu::createMenus()
{
    file.createMenu();
    edit.createMenu();
    display.createMenu();
    setting.createMenu();
    etc.createMenu();
}

}  // namespace Menu
