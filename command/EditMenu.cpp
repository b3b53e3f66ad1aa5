#include "command/EditMenu.h"

namespace Menu {

EditMenu::EditMenu() = default;
EditMenu::~EditMenu() = default;

void EditMenu::createMenu() {}

}  // namespace Menu
