#pragma once

#include "command/MenuBase.h"

namespace Menu {

// Stand-in: the edit menu of the bar has no items yet.
class EditMenu final : public MenuBase {
public:
    EditMenu();
    ~EditMenu() override;

    // Stand-in: builds no items yet.
    void createMenu() override;
};

}  // namespace Menu
