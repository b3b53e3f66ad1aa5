#pragma once

#include <cstdint>
#include <vector>

#include "core/ColorF.h"

namespace Component {

// The colour panel's colours and the hue, saturation and value its controls show. The cache
// is kept apart from the colour so that greys and black keep the hue the user chose.
struct EffectColorState {
    Media::ColorF current{0.0f, 0.0f, 0.0f, 1.0f};
    Media::ColorF previous{0.0f, 0.0f, 0.0f, 1.0f};
    Media::ColorF copied{0.0f, 0.0f, 0.0f, 1.0f};
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;

    // A colour that rounds to the current bytes changes nothing, so the cache stays as set.
    void setColor(const Media::ColorF& color);
    // The current colour from the cache, which stays exact.
    void applyCache();
};

// Where the ring and the square sit inside the circle control; c 0 is no circle.
struct EffectColorCircleGeometry {
    std::int32_t c = 0;
    std::int32_t t = 0;
    std::int32_t side = 0;
    std::int32_t off = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;

    static EffectColorCircleGeometry layout(std::int32_t width, std::int32_t height);
    // 0 none, 1 ring, 2 square; a tie goes to the square.
    std::int32_t hoverPartAt(std::int32_t x, std::int32_t y) const;
    // A drag of the part to the control point: the ring sets the hue, the square the
    // saturation and value; the current colour follows the cache. False when nothing changed.
    bool pickAt(std::int32_t part, std::int32_t x, std::int32_t y, std::int32_t baseAngle,
                EffectColorState& state) const;
    // c x c RGBA bytes, channels premultiplied by alpha.
    std::vector<std::uint8_t> buildImage(float hue, std::int32_t baseAngle) const;
};

}  // namespace Component
