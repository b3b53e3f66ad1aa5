#include "command/MainMenu.h"

#include "core/Singleton.h"
#include "window/WindowService.h"

namespace Menu {

MainMenu::MainMenu()
{
    file.createMenu();
    edit.createMenu();
    display.createMenu();
    setting.createMenu();
    etc.createMenu();
}

void MainMenu::rebuild()
{
    auto* windows = System::Singleton<Window::WindowService>::getInstance();
    if (windows == nullptr) {
        return;
    }
    windows->resetMenus();
    for (int position = 0; position < Window::WindowMenuManager::kTopMenuCount; ++position) {
        windows->getTopMenu(position).updateCaption();
    }
    // The order decides which item keeps a default key two items share.
    file.createMenu();
    edit.createMenu();
    display.createMenu();
    setting.createMenu();
    etc.createMenu();
}

}  // namespace Menu
