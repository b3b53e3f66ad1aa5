#include "script/ScriptRandom.h"

namespace Plugin::ScriptRandom {

namespace {

constexpr std::uint64_t c1 = 0x137bd137bd137bd1ULL;
constexpr std::uint64_t c2 = 0x37bd137bd137bd13ULL;
constexpr std::uint64_t c3 = 0x7bd137bd137bd137ULL;
constexpr std::uint64_t c4 = 0xbd137bd137bd137bULL;

std::int32_t wrap(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t baseSeed(const Source& source)
{
    std::uint32_t seed = static_cast<std::uint32_t>(source.layer) * 1913u;
    if (source.subObject != nullptr) {
        seed ^= static_cast<std::uint32_t>(*source.subObject) * 757u;
    }
    if (source.itemSeed != nullptr) {
        seed ^= static_cast<std::uint32_t>(*source.itemSeed);
    }
    return wrap(seed);
}

std::int32_t applySeed(std::int32_t seed, std::int64_t scriptSeed)
{
    // Unsigned arithmetic: the seed wraps at 32 bits instead of overflowing.
    const std::uint32_t low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(scriptSeed));
    if (scriptSeed < 0) {
        return wrap(0u - low);
    }
    return wrap(static_cast<std::uint32_t>(seed) + low);
}

std::uint64_t generate(std::int32_t seed, std::int32_t frame)
{
    const std::uint64_t s = static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
    const std::uint64_t f = static_cast<std::uint64_t>(static_cast<std::int64_t>(frame));
    std::uint64_t x = s * 135829u + f * 97553u;
    x = (x ^ (x << 17) ^ c1) + s;
    x = (x ^ (x >> 19) ^ c2) + f;
    x = (x ^ (x << 41) ^ c3) + s;
    x = (x ^ (x >> 47) ^ c4) + f;
    std::uint64_t y = x * 97555u - (x / 135829u) * 135829u;
    y = y ^ (y << 17) ^ c1;
    y = y ^ (y >> 19) ^ c2;
    y = y ^ (y << 41) ^ c3;
    y = y ^ (y >> 47) ^ c4;
    return y;
}

std::int64_t toRange(std::int64_t a, std::int64_t b, std::uint64_t value)
{
    const std::uint64_t lo = static_cast<std::uint64_t>(a < b ? a : b);
    const std::uint64_t hi = static_cast<std::uint64_t>(a < b ? b : a);
    const std::uint64_t width = hi - lo + 1u;
    // The whole 64-bit range has no width that fits: every value is in it.
    const std::uint64_t offset = width == 0u ? value : value % width;
    return static_cast<std::int64_t>(lo + offset);
}

double toUnit(std::uint64_t value)
{
    return static_cast<double>(value & 0xFFFFFFFFull) * (1.0 / 4294967296.0);
}

}  // namespace Plugin::ScriptRandom
