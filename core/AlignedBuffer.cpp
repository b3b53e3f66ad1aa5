#include "core/AlignedBuffer.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "core/Exception.h"

namespace System {

namespace {

constexpr std::uint32_t kAlignment = 32;
constexpr std::uint32_t kErrorOutOfMemory = 14;

std::size_t roundedSize(std::uint32_t bytes)
{
    return (std::size_t(bytes) + kAlignment - 1) / kAlignment * kAlignment;
}

// Picture-sized blocks (decoded movie frames, frame read-backs) are freed and asked for again
// at the same size at every frame, often on another thread; handed back to the C library, each
// came again as fresh pages that faulted in on their first write. The latest few are kept for
// the next request of their size instead.
class KeptBlocks {
public:
    static constexpr std::size_t kFromBytes = std::size_t(1) << 20;
    static constexpr std::size_t kBlocks = 4;
    static constexpr std::size_t kBytes = std::size_t(96) << 20;

    static KeptBlocks& get()
    {
        // Never destroyed: buffers of other static objects may still be freed at exit.
        static KeptBlocks* kept = new KeptBlocks();
        return *kept;
    }

    std::uint8_t* take(std::size_t bytes)
    {
        std::lock_guard lock(mutex_);
        for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
            if (it->bytes == bytes) {
                std::uint8_t* data = it->data;
                held_ -= bytes;
                blocks_.erase(std::next(it).base());
                return data;
            }
        }
        return nullptr;
    }

    void keep(std::uint8_t* data, std::size_t bytes)
    {
        if (bytes > kBytes) {
            std::free(data);
            return;
        }
        std::vector<Block> dropped;
        {
            std::lock_guard lock(mutex_);
            while (!blocks_.empty() && (blocks_.size() >= kBlocks || held_ + bytes > kBytes)) {
                dropped.push_back(blocks_.front());
                held_ -= blocks_.front().bytes;
                blocks_.erase(blocks_.begin());
            }
            blocks_.push_back({data, bytes});
            held_ += bytes;
        }
        for (const Block& block : dropped) {
            std::free(block.data);
        }
    }

private:
    struct Block {
        std::uint8_t* data;
        std::size_t bytes;
    };
    std::mutex mutex_;
    // Oldest first.
    std::vector<Block> blocks_;
    std::size_t held_ = 0;
};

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
        const std::size_t rounded = roundedSize(bytes);
        data = rounded >= KeptBlocks::kFromBytes ? KeptBlocks::get().take(rounded) : nullptr;
        if (data == nullptr) {
            data = static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, rounded));
        }
        if (data == nullptr) {
            throw makeWin32Exception("System::AlignedBuffer::allocMemory", kErrorOutOfMemory);
        }
        capacity = bytes;
    }
    size = bytes;
}

void AlignedBuffer::free()
{
    const std::size_t rounded = roundedSize(capacity);
    if (data != nullptr && rounded >= KeptBlocks::kFromBytes) {
        KeptBlocks::get().keep(data, rounded);
    } else {
        std::free(data);
    }
    data = nullptr;
    capacity = 0;
    size = 0;
}

}  // namespace System
