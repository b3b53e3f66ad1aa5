#pragma once

#include <cstdint>
#include <memory>

namespace Platform::Draw {

// A picture in the targets' pixel format (premultiplied 8-bit BGRA).
class Bitmap {
public:
    Bitmap(int width, int height);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int getWidth() const;
    int getHeight() const;
    // Premultiplied 0xAARRGGBB; 0 outside the picture.
    std::uint32_t getPixel(int x, int y) const;

    struct Impl;
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Draw
