#pragma once

#include <cstdint>

namespace Platform::Codec {

// Test seam: packets sent to video decoders in this process, and a function run
// before each packet is decoded (audio and video), inside the caller's guard.
std::uint64_t videoPacketsDecoded();
void resetVideoPacketsDecoded();
void setBeforeDecodeHook(void (*hook)());

}  // namespace Platform::Codec
