#pragma once

#include "command/MenuBase.h"

namespace Menu {

// Stand-in: the display menu of the bar has no items yet.
class DisplayMenu final : public MenuBase {
public:
    DisplayMenu();
    ~DisplayMenu() override;

    // Stand-in: builds no items yet.
    void createMenu() override;
};

}  // namespace Menu
