#include "command/EditMenu.h"

namespace Menu {

EditMenu::EditMenu() : MenuBase(1) {}
EditMenu::~EditMenu() = default;

void EditMenu::createMenu() {}

}  // namespace Menu
