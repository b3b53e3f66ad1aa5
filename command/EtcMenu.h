#pragma once

#include "command/MenuBase.h"

namespace Menu {

// Stand-in: the other menu of the bar has no items yet.
class EtcMenu final : public MenuBase {
public:
    EtcMenu();
    ~EtcMenu() override;

    // Stand-in: builds no items yet.
    void createMenu() override;
};

}  // namespace Menu
