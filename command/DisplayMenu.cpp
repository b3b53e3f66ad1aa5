#include "command/DisplayMenu.h"

namespace Menu {

DisplayMenu::DisplayMenu() : MenuBase(2) {}
DisplayMenu::~DisplayMenu() = default;

void DisplayMenu::createMenu() {}

}  // namespace Menu
