#pragma once

#include <cstdint>

#include "platform/gpu/Types.h"

namespace Platform::Gpu {

class Device;

// The device's local video memory in bytes: the budget and its current use. On a device that
// shares the machine's memory, the use is what this layer holds and the budget adds what is free.
HResult queryVideoMemory(const Device& device, std::uint64_t& budget, std::uint64_t& usage);

}  // namespace Platform::Gpu
