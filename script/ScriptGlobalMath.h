#pragma once

#include <array>
#include <cstdint>

// The arithmetic of the global script functions, apart from the Lua stack.
namespace Plugin::ScriptGlobalMath {

// The low 32 bits of the combination, unsigned.
std::uint32_t bitOr(std::int64_t a, std::int64_t b);
std::uint32_t bitAnd(std::int64_t a, std::int64_t b);
std::uint32_t bitXor(std::int64_t a, std::int64_t b);
// a's low 32 bits, signed: left by n modulo 32 for n ≥ 0, else right arithmetically by −n.
std::int32_t shift(std::int64_t a, std::int64_t n);

struct Channels {
    std::int64_t r = 0;
    std::int64_t g = 0;
    std::int64_t b = 0;
};

Channels splitColor(std::int64_t color);
// Each channel clamped to 0..255.
std::int32_t packColor(const Channels& channels);
// From `from` at t = 0 to `to` at t = 1, each channel rounded half away from zero.
std::int32_t blendColor(const Channels& from, const Channels& to, double t);

// Hue in degrees, saturation and value in percent.
struct Hsv {
    double h = 0.0;
    double s = 0.0;
    double v = 0.0;
};

Hsv hsvOfColor(std::int64_t color);
std::int32_t colorOfHsv(const Hsv& hsv);
// Hue moves linearly, not the shorter way round.
std::int32_t blendHsv(const Hsv& from, const Hsv& to, double t);

// How far a frame position is through an object from start to end (frames, both included).
double objectProgress(double position, std::int32_t start, std::int32_t end);

// Four points (x1, y1, …, x4, y4) scaled and turned by degrees from +x towards +y, in single precision.
std::array<double, 8> rotatePoints(const std::array<double, 8>& points, double scale, double angle);

}  // namespace Plugin::ScriptGlobalMath
