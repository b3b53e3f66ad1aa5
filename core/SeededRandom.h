#pragma once

#include <cstdint>

namespace System::Math {

// The 64-bit pseudo-random value of a seed and a key (a frame, an interval):
// the same numbers on every machine, so renders repeat exactly. The random
// movement and the script random functions draw from it.
std::uint64_t seededRandom(std::int32_t seed, std::int32_t key);

}  // namespace System::Math
