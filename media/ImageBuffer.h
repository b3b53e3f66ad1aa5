#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Media {

// CPU-side picture: rows from the top, `pitch` bytes apart, in one DXGI format.
class ImageBuffer {
public:
    // 32-byte aligned, grow-only pixel memory.
    class Pixels {
    public:
        Pixels() = default;
        ~Pixels();
        Pixels(const Pixels&) = delete;
        Pixels& operator=(const Pixels&) = delete;
        // Makes room for `bytes` (rounded up to 32); contents are not kept when it grows.
        void allocMemory(std::size_t bytes);
        std::uint8_t* data() { return data_; }
        const std::uint8_t* data() const { return data_; }
        std::size_t capacity() const { return capacity_; }
        std::size_t size = 0;

    private:
        std::uint8_t* data_ = nullptr;
        std::size_t capacity_ = 0;
    };

    ImageBuffer(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t pitch);
    static std::shared_ptr<ImageBuffer> makeShared(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                                   std::uint32_t pitch);

    // A pitch of 0 takes the format's default pitch.
    void resize(std::uint32_t width, std::uint32_t height, std::uint32_t pitch);
    static std::uint32_t getDefaultPitchSize(std::uint32_t format, std::uint32_t width);

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pitch = 0;
    std::uint32_t format = 0;
    Pixels pixels;
};

}  // namespace Media
