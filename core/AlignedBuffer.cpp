#include "core/AlignedBuffer.h"

#include <cstdlib>
#include <utility>

#include "core/Exception.h"

namespace System {

namespace {

constexpr std::uint32_t kAlignment = 32;
constexpr std::uint32_t kErrorOutOfMemory = 14;

}  // namespace

AlignedBuffer::~AlignedBuffer()
{
    free();
}

AlignedBuffer::AlignedBuffer(AlignedBuffer&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      capacity(std::exchange(other.capacity, 0)),
      size(std::exchange(other.size, 0))
{
}

AlignedBuffer& AlignedBuffer::operator=(AlignedBuffer&& other) noexcept
{
    if (this != &other) {
        free();
        data = std::exchange(other.data, nullptr);
        capacity = std::exchange(other.capacity, 0);
        size = std::exchange(other.size, 0);
    }
    return *this;
}

void AlignedBuffer::allocMemory(std::uint32_t bytes)
{
    if (capacity < bytes) {
        free();
        // aligned_alloc wants a multiple of the alignment; callers usually ask for one.
        const std::size_t rounded = (std::size_t(bytes) + kAlignment - 1) / kAlignment * kAlignment;
        data = static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, rounded));
        if (data == nullptr) {
            throw makeWin32Exception("System::AlignedBuffer::allocMemory", kErrorOutOfMemory);
        }
        capacity = bytes;
    }
    size = bytes;
}

void AlignedBuffer::free()
{
    std::free(data);
    data = nullptr;
    capacity = 0;
    size = 0;
}

}  // namespace System
