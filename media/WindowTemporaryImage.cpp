/*
 * Saves a strip of the render target in a bitmap and later draws it back. `pushImage` must come
 * first, as `popImage` uses the position, target and size it stored.
 */
#include "media/WindowTemporaryImage.h"

#include "media/RenderTarget.h"
#include "platform/draw/Surface.h"

namespace Media {

void WindowTemporaryImage::pushImage(const std::int32_t* position, RenderTarget* target, std::int32_t x,
                                     std::int32_t width, std::int32_t height)
{
    origin = position;
    this->target = target;
    // The bitmap is reused while the size stays the same; the comparison needs the previous size,
    // so the fields are updated only afterwards.
    if (!bitmap.get() || width != this->width || height != this->height) {
        bitmap.reset();
        bitmap.reset(target->target->createBitmap(width, height));
    }
    this->x = x;
    y = 0;
    this->width = width;
    this->height = height;
    const std::int32_t left = origin[0] + x;
    const std::int32_t top = origin[1];
    target->target->copyToBitmap(*bitmap.get(), 0, 0, left, top, left + width, top + height);
}

void WindowTemporaryImage::popImage()
{
    if (!bitmap.get() || !target) {
        return;
    }
    RenderTarget::DrawScope scope(*target);
    // `origin` points at the caller's coordinates, which must outlive this use. Reading them again
    // makes the strip follow a control that has moved since the push.
    const float left = static_cast<float>(origin[0] + x);
    const float top = static_cast<float>(origin[1] + y);
    target->target->drawBitmap(*bitmap.get(),
                               Platform::Draw::RectF{left, top, left + static_cast<float>(width),
                                                     top + static_cast<float>(height)},
                               1.0f, Platform::Draw::Interpolation::NearestNeighbor);
}

}  // namespace Media
