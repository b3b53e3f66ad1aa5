/*
 * Formats playback speeds and builds the menu that chooses one. The speed is a percentage held in
 * the player's own setting and reached through a pointer, so a choice is written straight there,
 * then announced as play state event 100 for listeners to refresh from.
 */
#include "panel/preview/NavigateControlBase.h"

#include <cstdio>
#include <cwchar>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/Menu.h"
#include "render/MoviePlayer.h"
#include "window/BaseMenu.h"

namespace Component {

NavigateControlBase::NavigateControlBase(Edit::EditService& edit, Render::MoviePlayer& player, std::int32_t* speed)
    : edit(edit), player(player), speed(speed)
{
}

std::wstring NavigateControlBase::speedLabel(std::int32_t value)
{
    return value == 100 ? std::wstring() : speedCaption(value);
}

std::wstring NavigateControlBase::speedCaption(std::int32_t value)
{
    // One decimal is printed: 150 becomes "×1.5".
    wchar_t text[32];
    std::swprintf(text, 32, L"×%.1f", static_cast<double>(value) / 100.0);
    return text;
}

void NavigateControlBase::insertSpeedMenu(Window::BaseMenu& menu)
{
    Window::BaseMenu sub(menu, L"再生速度");
    // The speed cannot be changed during playback, so the whole sub-menu is greyed.
    if (player.isPlaying()) {
        (void)Platform::Ui::setPositionEnabled(menu.menu, menu.getSubMenuPosition(sub), false);
    }
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::getInstance();
    if (settings == nullptr) {
        return;
    }
    for (const auto& piece : settings->system.config.getValue("PreviewSpeed").split(",")) {
        const std::int32_t value = piece.toInt(100);
        // Zero and negative entries get no menu item.
        if (value <= 0) {
            continue;
        }
        Window::MenuItem item = sub.insertItem(speedCaption(value), [this, value] {
                                                   *speed = value;
                                                   // Sent after the write, because listeners read the
                                                   // speed back through the pointer.
                                                   getEventService()->playStateListeners.call(100, true);
                                               });
        item.setRadioCheck();
        // Exact match only: a current speed absent from the list leaves every item unchecked.
        if (value == *speed) {
            (void)Platform::Ui::setItemChecked(item.menu, item.commandId, true);
        }
    }
}

}  // namespace Component
