/*
 * Derives repeatable random numbers for script runs. A seed built from the run's source can be
 * shifted or replaced by the script's own seed, then combined with a frame into 64 bits that are
 * reduced to an integer range or a fraction.
 */
#include "script/ScriptRandom.h"

#include "core/SeededRandom.h"

namespace Plugin::ScriptRandom {

namespace {

std::int32_t wrap(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t baseSeed(const Source& source)
{
    // Unsigned, so large layers wrap. Layer 2 gives 3826, and sub-object 1 turns that into 3826 ^
    // 757 = 3079.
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
        // Negated in unsigned form, so -5 gives seed 5 and even the lowest value cannot overflow.
        return wrap(0u - low);
    }
    return wrap(static_cast<std::uint32_t>(seed) + low);
}

std::uint64_t generate(std::int32_t seed, std::int32_t frame)
{
    return System::Math::seededRandom(seed, frame);
}

std::int64_t toRange(std::int64_t a, std::int64_t b, std::uint64_t value)
{
    const std::uint64_t lo = static_cast<std::uint64_t>(a < b ? a : b);
    const std::uint64_t hi = static_cast<std::uint64_t>(a < b ? b : a);
    // For 3 and -2 the width is 6, so value 10 gives offset 4 and result 2.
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
