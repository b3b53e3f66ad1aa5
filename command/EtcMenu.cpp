#include "command/EtcMenu.h"

namespace Menu {

EtcMenu::EtcMenu() = default;
EtcMenu::~EtcMenu() = default;

void EtcMenu::createMenu() {}

}  // namespace Menu
