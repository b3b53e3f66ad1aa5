#include "media/ImageBuffer.h"

#include <cstdlib>
#include <new>

#include "core/Exception.h"

namespace Media {

namespace {

std::size_t roundUp32(std::size_t n)
{
    return (n + 31) & ~std::size_t(31);
}

}  // namespace

ImageBuffer::Pixels::~Pixels()
{
    std::free(data_);
}

void ImageBuffer::Pixels::allocMemory(std::size_t bytes)
{
    const std::size_t need = roundUp32(bytes);
    if (need <= capacity_) {
        return;
    }
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    data_ = static_cast<std::uint8_t*>(std::aligned_alloc(32, need == 0 ? 32 : need));
    if (data_ == nullptr) {
        throw std::bad_alloc();
    }
    capacity_ = need;
}

ImageBuffer::ImageBuffer(std::uint32_t format_, std::uint32_t width_, std::uint32_t height_, std::uint32_t pitch_)
    : format(format_)
{
    resize(width_, height_, pitch_);
}

std::shared_ptr<ImageBuffer> ImageBuffer::makeShared(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                                     std::uint32_t pitch)
{
    return std::make_shared<ImageBuffer>(format, width, height, pitch);
}

std::uint32_t ImageBuffer::getDefaultPitchSize(std::uint32_t format, std::uint32_t width)
{
    std::uint32_t bytes = 0;
    switch (format) {
    case 10:
    case 11:
    case 13: bytes = 8; break;
    case 28:
    case 87:
    case 88: bytes = 4; break;
    case 107: bytes = 2; break;
    default:
        throw System::makeFormattedException("Media::ImageBuffer::getDefaultPitchSize", "image format not supported.",
                                             L"dxgi format = %d", static_cast<int>(format));
    }
    return static_cast<std::uint32_t>(roundUp32(std::size_t(width) * bytes));
}

void ImageBuffer::resize(std::uint32_t width_, std::uint32_t height_, std::uint32_t pitch_)
{
    width = width_;
    height = height_;
    pitch = pitch_ == 0 ? getDefaultPitchSize(format, width) : pitch_;
    const std::size_t bytes = std::size_t(height) * pitch;
    pixels.allocMemory(bytes);
    pixels.size = bytes;
}

}  // namespace Media
