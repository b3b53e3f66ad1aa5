#pragma once

#include <cstdint>

namespace Plugin::ScriptRandom {

// Where a run draws its numbers from, before the script's own arguments.
struct Source {
    std::int32_t layer = 0;
    // Effect runs draw per sub-object; movement runs per parameter item.
    const std::int32_t* subObject = nullptr;
    const std::int32_t* itemSeed = nullptr;
    std::int32_t frame = 0;
};

// The seed a run starts from: layer × 1913, mixed with the sub-object and the item.
std::int32_t baseSeed(const Source& source);
// A negative seed of the script replaces the run's seed (the same on every
// layer); any other is added to it.
std::int32_t applySeed(std::int32_t seed, std::int64_t scriptSeed);

// The 64-bit value for a seed and a frame.
std::uint64_t generate(std::int32_t seed, std::int32_t frame);
// An integer between a and b, both included, in either order.
std::int64_t toRange(std::int64_t a, std::int64_t b, std::uint64_t value);
// The low 32 bits scaled into [0, 1).
double toUnit(std::uint64_t value);

}  // namespace Plugin::ScriptRandom
