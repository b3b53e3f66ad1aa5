#pragma once

#include "platform/draw/ImageTarget.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace Media {

class ResourceBuffer;

// Vector drawing that makes a new texture (figures, masks, SVG documents): drawn on a CPU
// image of the texture's format, transparent at first, that becomes the texture in one upload.
// Holds the drawing lock from construction to finish.
class ImageDrawing {
public:
    // Raises when the format cannot be drawn into.
    ImageDrawing(std::uint32_t width, std::uint32_t height, std::uint32_t format);
    ~ImageDrawing();
    ImageDrawing(const ImageDrawing&) = delete;
    ImageDrawing& operator=(const ImageDrawing&) = delete;

    Platform::Draw::Surface& surface() { return *target_; }
    // Ends the drawing and makes the texture of it.
    std::unique_ptr<ResourceBuffer> finish();

private:
    std::unique_lock<std::recursive_mutex> lock_;
    std::unique_ptr<Platform::Draw::ImageTarget> target_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t format_;
};

}  // namespace Media
