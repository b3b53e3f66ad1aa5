#pragma once

#include "command/MenuBase.h"

namespace Menu {

// Stand-in: the setting menu of the bar has no items yet.
class SettingMenu final : public MenuBase {
public:
    SettingMenu();
    ~SettingMenu() override;

    // Stand-in: builds no items yet.
    void createMenu() override;
};

}  // namespace Menu
