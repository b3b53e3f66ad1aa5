#include "command/SettingMenu.h"

namespace Menu {

SettingMenu::SettingMenu() = default;
SettingMenu::~SettingMenu() = default;

void SettingMenu::createMenu() {}

}  // namespace Menu
