/*
 * Turns hex text into float colours, converts between RGB and HSV, and rounds float colours to
 * bytes. Both parseColor overloads share one template, and both byte conversions share toByte. The
 * two HSV functions rely on the same six hue sectors, so a change to the sectors in one must be
 * matched in the other.
 */
#include "core/ColorF.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Media {

namespace {

float channel(int value)
{
    return static_cast<float>(value) / 255.0f;
}

template <typename String>
ColorF parse(const String& text)
{
    const std::vector<int> channels = readHexChannels(text, true);
    ColorF color;
    color.r = channel(channels[0]);
    color.g = channel(channels[1]);
    color.b = channel(channels[2]);
    color.a = channels.size() == 4 ? channel(channels[3]) : 1.0f;
    return color;
}

std::uint8_t toByte(float value)
{
    const double scaled = std::round(static_cast<double>(value) * 255.0);
    // Negated because an ordering test on not-a-number is false, which sends it here too. For a
    // normal value, 0.5 scales to 127.5 and rounds to 128.
    if (!(scaled > 0.0)) {
        return 0;  // not-a-number too
    }
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

}  // namespace

ColorF parseColor(const std::string& text)
{
    return parse(text);
}

ColorF parseColor(const std::wstring& text)
{
    return parse(text);
}

HSVF convertRgbToHsv(const RGBF& rgb)
{
    const float r = rgb.r;
    const float g = rgb.g;
    const float b = rgb.b;
    float value = 0.0f;
    float delta = 0.0f;
    float numerator = 0.0f;
    float offset = 0.0f;
    if (r >= g && r >= b) {
        value = r;
        delta = r - std::min(g, b);
        numerator = g - b;
    } else if (g >= b) {
        value = g;
        delta = g - std::min(r, b);
        numerator = b - r;
        offset = 2.0f;
    } else {
        value = b;
        delta = b - std::min(r, g);
        numerator = r - g;
        offset = 4.0f;
    }
    // Greys have no delta, so the division is skipped and hue is 0. For (0, 0.5, 1) blue leads:
    // -0.5 / 1 + 4 = 3.5, a hue of about 0.583.
    const float sector = delta > 0.0f ? numerator / delta + offset : 0.0f;
    float hue = std::fmod(sector / 6.0f, 1.0f);
    // Red with more blue than green falls below zero: (1, 0, 0.5) gives sector -0.5, hue about
    // -0.083, wrapped to 0.917.
    if (hue < 0.0f) {
        hue += 1.0f;
    }
    HSVF hsv;
    hsv.h = hue;
    hsv.s = value > 0.0f ? delta / value : 0.0f;
    hsv.v = value;
    return hsv;
}

ColorF convertHsvToRgb(const HSVF& hsv)
{
    const float v = hsv.v;
    // Any whole turns drop out: 1.25 acts as 0.25, and -0.25 as 0.75.
    float x = std::fmod(hsv.h, 1.0f) * 6.0f;
    if (x < 0.0f) {
        x += 6.0f;
    }
    const float low = (1.0f - hsv.s) * v;
    const float range = v - low;
    const int sector = static_cast<int>(x);
    ColorF color;
    color.a = 1.0f;
    switch (sector) {
    case 0: color.r = v; color.g = low + range * x; color.b = low; break;
    case 1: color.r = low + range * (2.0f - x); color.g = v; color.b = low; break;
    case 2: color.r = low; color.g = v; color.b = low + range * (x - 2.0f); break;
    case 3: color.r = low; color.g = low + range * (4.0f - x); color.b = v; break;
    case 4: color.r = low + range * (x - 4.0f); color.g = low; color.b = v; break;
    // Takes sector 5, and also an x of exactly 6, which a tiny negative hue can round to; blue
    // then equals low, as for red.
    default: color.r = v; color.g = low; color.b = low + range * (6.0f - x); break;
    }
    return color;
}

RGB8 convertColorToRGB8(const ColorF& color)
{
    return RGB8{toByte(color.r), toByte(color.g), toByte(color.b)};
}

RGB8 convertColorToRGB8(const RGBF& color)
{
    return RGB8{toByte(color.r), toByte(color.g), toByte(color.b)};
}

}  // namespace Media
