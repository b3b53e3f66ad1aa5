#include "command/EtcMenu.h"

namespace Menu {

EtcMenu::EtcMenu() : MenuBase(4) {}
EtcMenu::~EtcMenu() = default;

void EtcMenu::createMenu() {}

}  // namespace Menu
