/*
 * Mixes integers into 64-bit states with multiplications, shifts and xors. The arithmetic is
 * unsigned, so overflow wraps in a defined way.
 */
#include "core/SeededRandom.h"

namespace System::Math {

namespace {

constexpr std::uint64_t c1 = 0x137bd137bd137bd1ULL;
constexpr std::uint64_t c2 = 0x37bd137bd137bd13ULL;
constexpr std::uint64_t c3 = 0x7bd137bd137bd137ULL;
constexpr std::uint64_t c4 = 0xbd137bd137bd137bULL;

}  // namespace

std::uint64_t randomSeed(std::int64_t k, std::int64_t n)
{
    const auto a = static_cast<std::uint64_t>(k);
    const auto b = static_cast<std::uint64_t>(n);
    std::uint64_t x = a * 135829u + b * 97553u;
    x = (x ^ (x << 17) ^ c1) + a;
    x = (x ^ (x >> 19) ^ c2) + b;
    x = (x ^ (x << 41) ^ c3) + a;
    return (x ^ (x >> 47) ^ c4) + b;
}

std::uint64_t randomNext(std::uint64_t x)
{
    // The subtraction removes x less its remainder, so y is x * 97554 + x % 135829, modulo 2^64.
    std::uint64_t y = x * 97555u - (x / 135829u) * 135829u;
    y = y ^ (y << 17) ^ c1;
    y = y ^ (y >> 19) ^ c2;
    y = y ^ (y << 41) ^ c3;
    return y ^ (y >> 47) ^ c4;
}

float randomUnit(std::uint64_t x)
{
    // The divisor is 2^32 + 1, so the remainder can reach 2^32, which scales to exactly 1.
    return static_cast<float>(x % 4294967297ULL) * (1.0f / 4294967296.0f);
}

std::uint64_t seededRandom(std::int32_t seed, std::int32_t key)
{
    return randomNext(randomSeed(seed, key));
}

}  // namespace System::Math
