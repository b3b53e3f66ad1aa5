#pragma once

#include <cstdint>
#include <string>

#include "core/EventService.h"

namespace Edit {
class EditService;
}

namespace Render {
class MoviePlayer;
}

namespace Window {
class BaseMenu;
}

namespace Component {

// What the player bars of both previews share: the edit service, the player and the bar's
// own playback speed.
class NavigateControlBase : public Event::EventInstance {
public:
    // speed: the player's setting this bar plays at, in percent.
    NavigateControlBase(Edit::EditService& edit, Render::MoviePlayer& player, std::int32_t* speed);

    // Appends the "再生速度" sub-menu: one radio item per "PreviewSpeed" entry.
    void insertSpeedMenu(Window::BaseMenu& menu);
    // Empty at 100 %, else "×1.5".
    static std::wstring speedLabel(std::int32_t speed);
    // "×0.5" for 50.
    static std::wstring speedCaption(std::int32_t speed);

    Edit::EditService& edit;
    Render::MoviePlayer& player;
    std::int32_t* speed;
};

}  // namespace Component
