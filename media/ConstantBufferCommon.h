#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/Objects.h"

namespace Media {

class ConstantBufferCommon {
public:
    // Replaces the buffer held in `slot` with one of `size` bytes, filled from `initial` when given.
    static void create(std::shared_ptr<Platform::Gpu::Buffer>& slot, const void* initial, std::uint32_t size);
};

}  // namespace Media
