/*
 * Lends a CPU image in a texture's layout to the drawing code in Surface. create picks the format
 * and allocates; beginDraw then calls prepareImage, which wipes the image to the clear colour
 * before the painter opens, and after endDraw the rows can be read for an upload.
 */
#include "platform/draw/ImageTarget.h"

#include "platform/draw/QtAccess.h"
#include "platform/draw/SurfaceImpl.h"

#include <cstring>

namespace Platform::Draw {

struct ImageTarget::Image {
    QImage image;
};

Os::HResult ImageTarget::create(std::uint32_t format, int width, int height, std::unique_ptr<ImageTarget>& target)
{
    target.reset();
    QImage::Format imageFormat = QImage::Format_Invalid;
    if (width <= 0 || height <= 0 || !imageFormatOf(format, imageFormat)) {
        return Os::kInvalidArgument;
    }
    target.reset(new ImageTarget(static_cast<int>(imageFormat), width, height));
    // QImage reports a failed allocation only by being null.
    if (target->image_->image.isNull()) {
        target.reset();
        return Os::kOutOfMemory;
    }
    return Os::kOk;
}

ImageTarget::ImageTarget(int imageFormat, int width, int height) : image_(std::make_unique<Image>())
{
    image_->image = QImage(width, height, static_cast<QImage::Format>(imageFormat));
    setStandardDpi(image_->image);
    // The base paints through this pointer; the image sits on the heap, so its address holds for
    // the target's life.
    impl().image = &image_->image;
}

ImageTarget::~ImageTarget()
{
    // The painter must end while the image still exists: image_ is destroyed before the base
    // destructor runs.
    if (isDrawing()) {
        endDraw();
    }
    impl().image = nullptr;
}

void ImageTarget::setCleared(const float color[4])
{
    std::memcpy(clearColor_, color, sizeof(clearColor_));
}

void ImageTarget::prepareImage()
{
    // This branch also keeps a zero alpha out of the divisions below.
    if (clearColor_[3] <= 0.0f) {
        // Transparent is zero bytes in every format.
        std::memset(image_->image.bits(), 0, static_cast<std::size_t>(image_->image.sizeInBytes()));
        return;
    }
    // The clear colour is premultiplied already.
    QColor colour;
    // fill() premultiplies again, so the alpha is divided out first: red 0.25 at alpha 0.5 goes in
    // as 0.5.
    colour.setRgbF(clearColor_[0] / clearColor_[3], clearColor_[1] / clearColor_[3], clearColor_[2] / clearColor_[3],
                   clearColor_[3]);
    image_->image.fill(colour);
}

const void* ImageTarget::getBits() const
{
    return image_->image.constBits();
}

// Can exceed width times pixel size, as QImage pads rows to 4 bytes: 5 alpha pixels take 8.
std::uint32_t ImageTarget::getPitch() const
{
    return static_cast<std::uint32_t>(image_->image.bytesPerLine());
}

std::uint32_t ImageTarget::getByteSize() const
{
    return static_cast<std::uint32_t>(image_->image.sizeInBytes());
}

}  // namespace Platform::Draw
