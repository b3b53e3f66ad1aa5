/*
 * Does the arithmetic of a hue ring with a saturation and value square inside it. The layout is
 * worked out from the control's size; the same geometry then finds the part under a point, turns a
 * drag into cached hue, saturation and value, and builds the picture. Picking and drawing must
 * agree on angles and edges, so a change to one needs the matching change in the other. Colours
 * given as RGB enter through setColor, while drags write the cache and derive the colour from it.
 */
#include "panel/tool/EffectColorModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Component {

namespace {

std::uint8_t roundByte(double value)
{
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

bool sameBytes(const Media::RGB8& a, const Media::RGB8& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

}  // namespace

// Black leaves saturation and hue as they were, and grey leaves the hue, because such colours do
// not define them. With hue 0.5 cached, setting a mid grey gives saturation 0 but keeps hue 0.5,
// so raising the saturation again leads back to cyan.
void EffectColorState::setColor(const Media::ColorF& color)
{
    if (sameBytes(Media::convertColorToRGB8(color), Media::convertColorToRGB8(current))) {
        return;
    }
    current = color;
    const Media::HSVF hsv = Media::convertRgbToHsv(Media::RGBF{color.r, color.g, color.b});
    value = hsv.v;
    if (hsv.v <= 0.0f) {
        return;
    }
    saturation = hsv.s;
    if (hsv.s <= 0.0f) {
        return;
    }
    hue = hsv.h;
}

void EffectColorState::applyCache()
{
    current = Media::convertHsvToRgb(Media::HSVF{hue, saturation, value});
    current.a = 1.0f;
}

// The square is inscribed in the ring's inner circle, less 4 pixels. For 202 x 202: c is 200, t is
// 25, the inner diameter is 150, side is 106 - 4 = 102, off is 49, and left and top are 1.
EffectColorCircleGeometry EffectColorCircleGeometry::layout(std::int32_t width, std::int32_t height)
{
    EffectColorCircleGeometry g;
    g.c = std::max(std::min(width, height) - 2, 0);
    g.t = g.c / 8;
    g.side = std::max(static_cast<std::int32_t>(static_cast<float>(g.c - 2 * g.t) * 0.70710677f) - 4, 0);
    // A side of 1 would divide by side - 1: such a square is no square.
    if (g.side < 2) {
        g.side = 0;
        g.c = 0;
        g.t = 0;
    }
    g.off = (g.c - g.side) / 2;
    g.left = (width - g.c) / 2;
    g.top = (height - g.c) / 2;
    return g;
}

// Both measures are pixel distances to the part's edge, negative inside it, and a point up to 8
// pixels outside still counts. At the centre of the 202 x 202 layout, ring is 87 - 12 = 75 and
// square is -51, so the result is 2.
std::int32_t EffectColorCircleGeometry::hoverPartAt(std::int32_t x, std::int32_t y) const
{
    if (c == 0) {
        return 0;
    }
    const std::int32_t px = x - left;
    const std::int32_t py = y - top;
    const double dx = px - c / 2;
    const double dy = py - c / 2;
    const auto distance = static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy));
    const std::int32_t ring = std::abs(distance - (c - t) / 2) - t / 2;
    const std::int32_t square = std::max({off - px, px - side - off, off - py, py - side - off});
    if (ring > 8 && square > 8) {
        return 0;
    }
    return ring < square ? 1 : 2;
}

bool EffectColorCircleGeometry::pickAt(std::int32_t part, std::int32_t x, std::int32_t y, std::int32_t baseAngle,
                                       EffectColorState& state) const
{
    if (c == 0) {
        return false;
    }
    if (part == 1) {
        const double ex = x - left - c / 2.0;
        const double ey = y - top - c / 2.0;
        if (ex == 0.0 && ey == 0.0) {
            return false;
        }
        // The angle runs clockwise from the top, and taking off the floor wraps it into one turn.
        // A point straight to the right gives 0.25 at base angle 0, and 0.5 at base angle 90.
        const double turn = std::atan2(ex, -ey) / (2.0 * std::numbers::pi) + baseAngle / 360.0 + 1.0;
        state.hue = static_cast<float>(turn - std::floor(turn));
    } else if (part == 2) {
        // The layout never leaves a circle with side below 2, so span is at least 1. Clamping lets
        // a drag run past the square and stay at its edge.
        const double span = side - 1;
        state.saturation = static_cast<float>(std::clamp((x - left - off) / span, 0.0, 1.0));
        state.value = static_cast<float>(std::clamp(1.0 - (y - top - off) / span, 0.0, 1.0));
    } else {
        return false;
    }
    state.applyCache();
    return true;
}

std::vector<std::uint8_t> EffectColorCircleGeometry::buildImage(float hue, std::int32_t baseAngle) const
{
    std::vector<std::uint8_t> image(static_cast<std::size_t>(c) * c * 4, 0);
    if (c == 0) {
        return image;
    }
    const double r = c / 2.0;
    const double ri = r - t;
    // Here x falls as the hue rises clockwise, in sixths of a turn. At base angle 0 the top gives
    // x 12, sector 0, red; the right gives 10.5, sector 4, a 128, which is the hue 0.25 that
    // pickAt returns there. Base angles up to 360 keep x from going negative.
    const double shift = 6.0 - baseAngle / 60.0;
    for (std::int32_t i = 0; i < c; ++i) {
        for (std::int32_t j = 0; j < c; ++j) {
            const double dx = j - r;
            const double dy = i - r;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > r || d < ri || (dx == 0.0 && dy == 0.0)) {
                continue;
            }
            const double x = (std::atan2(dx, dy) + std::numbers::pi) * 3.0 / std::numbers::pi + shift;
            const double whole = std::floor(x);
            const std::uint8_t a = roundByte((x - whole) * 255.0);
            const auto k = static_cast<std::int64_t>(whole);
            std::uint8_t rgb[3] = {0, 0, 0};
            if (k >= 0) {
                const std::uint8_t down = static_cast<std::uint8_t>(255 - a);
                switch (k % 6) {
                case 0: rgb[0] = 255; rgb[2] = a; break;
                case 1: rgb[0] = down; rgb[2] = 255; break;
                case 2: rgb[1] = a; rgb[2] = 255; break;
                case 3: rgb[1] = 255; rgb[2] = down; break;
                case 4: rgb[0] = a; rgb[1] = 255; break;
                default: rgb[0] = 255; rgb[1] = down; break;
                }
            }
            std::uint8_t* pixel = &image[(static_cast<std::size_t>(i) * c + j) * 4];
            // Coverage fades over the outermost pixel of both rims: half a pixel deep gives 128, a
            // full pixel or more gives 255.
            const std::int32_t w = roundByte(std::min(d - ri, r - d) * 255.0);
            pixel[3] = 255;
            if (w < 255) {
                pixel[3] = static_cast<std::uint8_t>(w);
                for (std::uint8_t& channel : rgb) {
                    channel = static_cast<std::uint8_t>(channel * w / 255);
                }
            }
            std::copy(rgb, rgb + 3, pixel);
        }
    }
    const Media::ColorF full = Media::convertHsvToRgb(Media::HSVF{hue, 1.0f, 1.0f});
    const double span = side - 1;
    for (std::int32_t i = 0; i < side; ++i) {
        const double s = i / span;
        // Each column blends from white on the left to the full hue on the right, and level
        // darkens it downwards. For red, the middle of the top row is about 255, 128, 128.
        const double mix[3] = {(full.r - 1.0) * s + 1.0, (full.g - 1.0) * s + 1.0, (full.b - 1.0) * s + 1.0};
        for (std::int32_t j = 0; j < side; ++j) {
            const double level = (side - j - 1) / span * 255.0;
            std::uint8_t* pixel = &image[(static_cast<std::size_t>(off + j) * c + off + i) * 4];
            for (int k = 0; k < 3; ++k) {
                pixel[k] = roundByte(level * mix[k]);
            }
            pixel[3] = 255;
        }
    }
    return image;
}

}  // namespace Component
