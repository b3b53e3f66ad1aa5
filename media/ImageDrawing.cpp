/*
 * Gives a CPU drawing target for the lifetime of the object and turns the result into a GPU
 * texture. Drawing begins in the constructor, finish ends it and uploads the pixels, and the
 * destructor ends it if that has not happened.
 */
#include "media/ImageDrawing.h"

#include "core/Exception.h"
#include "media/ResourceBuffer.h"
#include "platform/draw/TextureTarget.h"

#include <algorithm>

namespace Media {

ImageDrawing::ImageDrawing(std::uint32_t width, std::uint32_t height, std::uint32_t format)
    : lock_(Platform::Draw::factoryLock()),
      width_(std::min(width, ResourceBuffer::kMaxSize)),
      height_(std::min(height, ResourceBuffer::kMaxSize)),
      format_(format)
{
    System::checkHResult(Platform::Draw::ImageTarget::create(format, static_cast<int>(width_),
                                                             static_cast<int>(height_), target_),
                         "Platform::Draw::ImageTarget::create", "Media::ImageDrawing::ImageDrawing");
    target_->beginDraw();
}

// Covers an object dropped without finish, for example when an exception passes through.
ImageDrawing::~ImageDrawing()
{
    if (target_->isDrawing()) {
        // The result of ending is not looked at.
        target_->endDraw();
    }
}

std::unique_ptr<ResourceBuffer> ImageDrawing::finish()
{
    target_->endDraw();
    auto buffer = std::make_unique<ResourceBuffer>(0, 0, format_);
    buffer->width = width_;
    // createTexture2D is given only the pixels, so the size is set on the buffer first.
    buffer->height = height_;
    // The data points into target_, which must stay alive until the texture is made.
    const Platform::Gpu::SubresourceData data{target_->getBits(), target_->getPitch(), target_->getByteSize()};
    buffer->createTexture2D(&data);
    return buffer;
}

}  // namespace Media
