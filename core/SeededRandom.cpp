#include "core/SeededRandom.h"

namespace System::Math {

std::uint64_t seededRandom(std::int32_t seed, std::int32_t key)
{
    constexpr std::uint64_t c1 = 0x137bd137bd137bd1ULL;
    constexpr std::uint64_t c2 = 0x37bd137bd137bd13ULL;
    constexpr std::uint64_t c3 = 0x7bd137bd137bd137ULL;
    constexpr std::uint64_t c4 = 0xbd137bd137bd137bULL;
    const std::uint64_t s = static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
    const std::uint64_t k = static_cast<std::uint64_t>(static_cast<std::int64_t>(key));
    std::uint64_t x = s * 135829u + k * 97553u;
    x = (x ^ (x << 17) ^ c1) + s;
    x = (x ^ (x >> 19) ^ c2) + k;
    x = (x ^ (x << 41) ^ c3) + s;
    x = (x ^ (x >> 47) ^ c4) + k;
    std::uint64_t y = x * 97555u - (x / 135829u) * 135829u;
    y = y ^ (y << 17) ^ c1;
    y = y ^ (y >> 19) ^ c2;
    y = y ^ (y << 41) ^ c3;
    y = y ^ (y >> 47) ^ c4;
    return y;
}

}  // namespace System::Math
