/*
 * Turns drags and a menu choice into a playback volume in percent. Both routes end in setVolume,
 * which writes the player first and then the audio output. The player's field is the value read
 * back for the drag, its text and the menu's check mark.
 */
#include "panel/preview/VolulmeButtonControl.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "core/Singleton.h"
#include "media/XAudio2Service.h"
#include "media/resource/StyleImageSet.h"
#include "platform/ui/Menu.h"
#include "render/MoviePlayer.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

constexpr std::size_t kSpeakerPicture = 6;

}  // namespace

VolulmeButtonControl::VolulmeButtonControl(Render::MoviePlayer* player, Window::WindowControl* parent, std::int32_t x,
                                           std::int32_t y, std::int32_t width, std::int32_t height)
    : SliderButtonControl(parent, x, y, width, height), player(player)
{
    acceptContextMenu = 1;
    bitmap = images->bitmaps[kSpeakerPicture].createResource();
    toolTipText = L"プレビュー再生の音量を変更";
}

std::int32_t VolulmeButtonControl::getDragValue()
{
    // Without a player the button reports 100, and setVolume leaves the sound output alone as
    // well.
    return player != nullptr ? player->volume : 100;
}

std::wstring VolulmeButtonControl::getDragText()
{
    return std::to_wstring(getDragValue()) + L"%";
}

void VolulmeButtonControl::setVolume(std::int32_t percent)
{
    if (player == nullptr) {
        return;
    }
    player->volume = percent;
    if (auto* audio = System::Singleton<Media::XAudio2Service>::getInstance()) {
        audio->setVolume(percent);
    }
}

void VolulmeButtonControl::setDragValue(std::int32_t start, std::int32_t delta)
{
    // The limit is applied here, since setVolume stores what it gets: 95 with a delta of 20 gives
    // 115 and is stored as 100.
    setVolume(std::clamp(start + delta, 0, 100));
}

void VolulmeButtonControl::onContextMenu(std::int32_t, std::int32_t)
{
    Window::PopupMenu menu;
    for (std::int32_t percent = 0; percent <= 100; percent += 10) {
        wchar_t caption[16];
        std::swprintf(caption, 16, L"%d%%", percent);
        // percent is captured by value because the loop variable is gone before the menu is shown.
        const Window::MenuItem item = menu.insertItem(caption, [this, percent] { setVolume(percent); });
        // Only an exact step is checked; at 35 no entry carries a mark.
        if (percent == getDragValue()) {
            (void)Platform::Ui::setItemChecked(item.menu, item.commandId, true);
        }
    }
    menu.show();
}

void VolulmeButtonControl::onCaptureEnd()
{
    SliderButtonControl::onCaptureEnd();
    Window::ToolTips::hide();
}

}  // namespace Component
