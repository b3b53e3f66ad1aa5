#include "command/SettingMenu.h"

namespace Menu {

SettingMenu::SettingMenu() : MenuBase(3) {}
SettingMenu::~SettingMenu() = default;

void SettingMenu::createMenu() {}

}  // namespace Menu
