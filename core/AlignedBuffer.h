#pragma once

#include <cstdint>

namespace System {

// Grow-only memory aligned to 32 bytes: sample and pixel data, and the unit of
// the audio output queue. Callers size requests in 32-byte multiples so that
// vector loops may run past the last real value without a tail.
class AlignedBuffer {
public:
    AlignedBuffer() = default;
    ~AlignedBuffer();
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    AlignedBuffer(AlignedBuffer&& other) noexcept;
    AlignedBuffer& operator=(AlignedBuffer&& other) noexcept;

    // Makes room for `bytes` (contents are not kept when it grows) and sets `size` to it.
    void allocMemory(std::uint32_t bytes);
    // Frees the block; the buffer is empty afterwards.
    void free();

    template <class T>
    T* as() const
    {
        return reinterpret_cast<T*>(data);
    }

    std::uint8_t* data = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t size = 0;
};

}  // namespace System
