#include "core/SeededRandom.h"

namespace System::Math {

namespace {

constexpr std::uint64_t c1 = 0x137bd137bd137bd1ULL;
constexpr std::uint64_t c2 = 0x37bd137bd137bd13ULL;
constexpr std::uint64_t c3 = 0x7bd137bd137bd137ULL;
constexpr std::uint64_t c4 = 0xbd137bd137bd137bULL;

}  // namespace

std::uint64_t seededFirst(std::int64_t seed, std::int64_t key)
{
    const auto s = static_cast<std::uint64_t>(seed);
    const auto k = static_cast<std::uint64_t>(key);
    std::uint64_t x = s * 135829u + k * 97553u;
    x = (x ^ (x << 17) ^ c1) + s;
    x = (x ^ (x >> 19) ^ c2) + k;
    x = (x ^ (x << 41) ^ c3) + s;
    return (x ^ (x >> 47) ^ c4) + k;
}

std::uint64_t seededNext(std::uint64_t value)
{
    std::uint64_t y = value * 97555u - (value / 135829u) * 135829u;
    y = y ^ (y << 17) ^ c1;
    y = y ^ (y >> 19) ^ c2;
    y = y ^ (y << 41) ^ c3;
    return y ^ (y >> 47) ^ c4;
}

float seededUnit(std::uint64_t value)
{
    return static_cast<float>(value % 4294967297ULL) * (1.0f / 4294967296.0f);
}

std::uint64_t seededRandom(std::int32_t seed, std::int32_t key)
{
    return seededNext(seededFirst(seed, key));
}

}  // namespace System::Math
