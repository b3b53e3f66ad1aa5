#pragma once

#include <cstdint>

namespace System {

// Grow-only byte buffer: growing drops the old contents, shrinking only changes size.
class DataBuffer {
public:
    DataBuffer() = default;
    ~DataBuffer();
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;

    void allocMemory(std::uint32_t count);

    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::uint8_t* data = nullptr;
};

}  // namespace System
