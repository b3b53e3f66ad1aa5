#pragma once

#include "command/MenuBase.h"

namespace Menu {

// The settings menu of the bar. Least form: the sub-menu "プラグイン設定" with
// the input plug-ins that have settings; the settings dialogs come later.
class SettingMenu final : public MenuBase {
public:
    SettingMenu();
    ~SettingMenu() override;

    void createMenu() override;

private:
    // The entries that open the shortcut and menu-definition dialogs.
    static void appendDialogMenus(Window::WindowMenu& top);
};

}  // namespace Menu
