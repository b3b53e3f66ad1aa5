/*
 * Does the bit, colour and rotation arithmetic behind the global script functions on plain values,
 * keeping no state between calls. Bit operations take 64-bit arguments and keep the low 32 bits.
 * Colours arrive as packed 0xRRGGBB integers: they are split into channels or turned into hue,
 * saturation and value, blended part by part, and packed again, with each channel held to 0..255.
 */
#include "script/ScriptGlobalMath.h"

#include <algorithm>
#include <cmath>

#include "core/ColorF.h"

namespace Plugin::ScriptGlobalMath {

namespace {

std::uint32_t low32(std::int64_t value)
{
    // Conversion to unsigned wraps modulo 2^32, so -1 gives 0xFFFFFFFF and higher bits drop out
    // without overflow.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

std::int64_t clampChannel(std::int64_t value)
{
    return std::clamp<std::int64_t>(value, 0, 255);
}

std::int32_t pack(const Media::RGB8& rgb)
{
    return (static_cast<std::int32_t>(rgb.r) << 16) | (static_cast<std::int32_t>(rgb.g) << 8) | rgb.b;
}

std::int64_t blendChannel(std::int64_t from, std::int64_t to, double t)
{
    // From 0 to 255 at t = 0.5 gives 127.5, rounded to 128. A t outside 0..1 extrapolates, and the
    // checks below hold the result to the channel range.
    const double value = std::round(static_cast<double>(from) * (1.0 - t) + static_cast<double>(to) * t);
    // NaN or beyond the integers: the nearer end of the channel range.
    if (!(value >= 0.0)) {
        return 0;
    }
    return value >= 255.0 ? 255 : static_cast<std::int64_t>(value);
}

}  // namespace

std::uint32_t bitOr(std::int64_t a, std::int64_t b)
{
    return low32(a | b);
}

std::uint32_t bitAnd(std::int64_t a, std::int64_t b)
{
    return low32(a & b);
}

std::uint32_t bitXor(std::int64_t a, std::int64_t b)
{
    return low32(a ^ b);
}

std::int32_t shift(std::int64_t a, std::int64_t n)
{
    const std::int32_t count = static_cast<std::int32_t>(low32(n));
    const std::int32_t value = static_cast<std::int32_t>(low32(a));
    if (count >= 0) {
        // The shift is done unsigned so that bits may run into the sign. A count of 33 shifts by
        // 1, so 1 becomes 2.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << (count % 32));
    }
    // Counts of 32 and more leave only the sign.
    const std::int64_t right = -static_cast<std::int64_t>(count);
    // Shifting -256 by -4 gives -16. The count was negated in 64 bits because the lowest 32-bit
    // value has no positive counterpart in 32.
    return value >> (right >= 31 ? 31 : right);
}

Channels splitColor(std::int64_t color)
{
    return Channels{(color >> 16) & 255, (color >> 8) & 255, color & 255};
}

std::int32_t packColor(const Channels& channels)
{
    return static_cast<std::int32_t>((clampChannel(channels.r) << 16) | (clampChannel(channels.g) << 8) |
                                     clampChannel(channels.b));
}

std::int32_t blendColor(const Channels& from, const Channels& to, double t)
{
    return packColor(Channels{blendChannel(from.r, to.r, t), blendChannel(from.g, to.g, t),
                              blendChannel(from.b, to.b, t)});
}

Hsv hsvOfColor(std::int64_t color)
{
    const Channels channels = splitColor(color);
    const Media::HSVF hsv = Media::convertRgbToHsv(Media::RGBF{static_cast<float>(channels.r) / 255.0f,
                                                               static_cast<float>(channels.g) / 255.0f,
                                                               static_cast<float>(channels.b) / 255.0f});
    return Hsv{static_cast<double>(hsv.h) * 360.0, static_cast<double>(hsv.s) * 100.0,
               static_cast<double>(hsv.v) * 100.0};
}

std::int32_t colorOfHsv(const Hsv& hsv)
{
    // Undoes the factors of hsvOfColor: a hue of 180 degrees becomes 0.5 and 50 percent becomes
    // 0.5.
    const Media::HSVF unit{static_cast<float>(hsv.h / 360.0), static_cast<float>(hsv.s / 100.0),
                           static_cast<float>(hsv.v / 100.0)};
    return pack(Media::convertColorToRGB8(Media::convertHsvToRgb(unit)));
}

std::int32_t blendHsv(const Hsv& from, const Hsv& to, double t)
{
    const double u = 1.0 - t;
    return colorOfHsv(Hsv{from.h * u + to.h * t, from.s * u + to.s * t, from.v * u + to.v * t});
}

double objectProgress(double position, std::int32_t start, std::int32_t end)
{
    // Both ends count, so frames 0 to 99 have length 100 and position 99 gives 0.99, not 1.
    // Widening first keeps the subtraction from overflowing.
    const double length = static_cast<double>(end) - static_cast<double>(start) + 1.0;
    return (position - static_cast<double>(start)) / length;
}

std::array<double, 8> rotatePoints(const std::array<double, 8>& points, double scale, double angle)
{
    const float theta = static_cast<float>(angle) * 0.017453292f;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const float k = static_cast<float>(scale);
    std::array<double, 8> result{};
    for (std::size_t i = 0; i < 8; i += 2) {
        const float x = static_cast<float>(points[i]);
        const float y = static_cast<float>(points[i + 1]);
        // The point (1, 0) with scale 2 and angle 90 lands near (0, 2).
        result[i] = static_cast<double>(k * (x * c - y * s));
        result[i + 1] = static_cast<double>(k * (x * s + y * c));
    }
    return result;
}

}  // namespace Plugin::ScriptGlobalMath
