#include "command/DisplayMenu.h"

namespace Menu {

DisplayMenu::DisplayMenu() = default;
DisplayMenu::~DisplayMenu() = default;

void DisplayMenu::createMenu() {}

}  // namespace Menu
