#pragma once

#include <cstdint>
#include <string>

#include "window/widget/SliderButtonControl.h"

namespace Render {
class MoviePlayer;
}

namespace Component {

// The speaker button of a player bar: dragging it sets the preview playback volume.
class VolulmeButtonControl : public SliderButtonControl {
public:
    VolulmeButtonControl(Render::MoviePlayer* player, Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                         std::int32_t width, std::int32_t height);

    std::int32_t getDragValue() override;
    std::wstring getDragText() override;
    void setDragValue(std::int32_t start, std::int32_t delta) override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void onCaptureEnd() override;

    // Writes the player's volume and the sound output's.
    void setVolume(std::int32_t percent);

    Render::MoviePlayer* player;
};

}  // namespace Component
