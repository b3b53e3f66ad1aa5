#pragma once

#include "command/MenuBase.h"

namespace Window {
class WindowMenu;
}

namespace Menu {

// The settings menu of the bar: one entry per settings dialog, each also a
// shortcut command without a key, then the plug-ins' own settings.
class SettingMenu final : public MenuBase {
public:
    SettingMenu();
    ~SettingMenu() override;

    void createMenu() override;

private:
    // The entries that open the shortcut and menu-definition dialogs.
    static void appendDialogMenus(Window::WindowMenu& top);
    // Input plug-ins, backups, caches, file output, common operations, display, log and language.
    static void appendSettingDialogs(Window::WindowMenu& top);
    // "プラグイン設定": the general plug-ins' configuration entries, then the
    // input plug-ins that have settings; greyed when there are none.
    static void appendPluginSettings(Window::WindowMenu& top);
};

}  // namespace Menu
