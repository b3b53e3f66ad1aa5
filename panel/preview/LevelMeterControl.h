#pragma once

#include <array>
#include <cstdint>

#include "window/WindowControlRenderTarget.h"

namespace Render {
class MoviePlayer;
}

namespace Component {

// The two-channel level meter beside a preview: lit up to the peak, with ticks every 5 dB,
// a held-peak band and an RMS band.
class LevelMeterControl : public Window::WindowControlRenderTarget {
public:
    // Zones of a bar, from the bottom.
    enum Zone { Green = 0, Yellow = 1, Red = 2 };

    LevelMeterControl(Render::MoviePlayer* player, Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height);

    void procMove() override;
    void procPaint() override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    // All eight levels to -60, then paints.
    void reset();

    // Pixels up from the bottom of a level in dB.
    std::int32_t position(float decibel) const;
    // The zone a position up from the bottom lies in.
    Zone zoneAt(std::int32_t position) const;

    Render::MoviePlayer* player;
    // Left peak, RMS, held peak, held RMS, then the right channel's.
    std::array<float, 8> levels = {-60, -60, -60, -60, -60, -60, -60, -60};
    bool shown = true;
    std::int32_t bottom = 0;
    std::int32_t barLength = 1;
    std::int32_t leftX = 2;
    std::int32_t rightX = 3;
    std::int32_t barWidth = 1;
    std::int32_t holdThickness = 3;
    std::int32_t yellowFrom = 0;
    std::int32_t redFrom = 0;

private:
    void paintChannel(std::int32_t x, float peak, float rms, float heldPeak);
};

}  // namespace Component
