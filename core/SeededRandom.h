#pragma once

#include <cstdint>

namespace System::Math {

// The 64-bit pseudo-random value of a seed and a key (a frame, an interval):
// the same numbers on every machine, so renders repeat exactly. The random
// movement and the script random functions draw from it.
std::uint64_t seededRandom(std::int32_t seed, std::int32_t key);

// The two halves of seededRandom: the first value of a seed and a key, and the
// value after a value. Particles draw a run of values from one first value.
std::uint64_t seededFirst(std::int64_t seed, std::int64_t key);
std::uint64_t seededNext(std::uint64_t value);
// A value as a number in 0 … 1, in single precision.
float seededUnit(std::uint64_t value);

}  // namespace System::Math
