#pragma once

#include <cstdint>

namespace System::Math {

// The 64-bit pseudo-random value of a seed and a key (a frame, an interval):
// the same numbers on every machine, so renders repeat exactly. The random
// movement, the script random functions, the particles, the noise and the
// vibration draw from it. It is randomNext(randomSeed(seed, key)).
std::uint64_t seededRandom(std::int32_t seed, std::int32_t key);

// The state of a seed k and a key n; 32-bit callers' values are widened with their sign.
std::uint64_t randomSeed(std::int64_t k, std::int64_t n);
// The state after a state: runs of values are drawn from one seed.
std::uint64_t randomNext(std::uint64_t x);
// A state as a number in 0 … 1 (1 itself included), in single precision.
float randomUnit(std::uint64_t x);

}  // namespace System::Math
