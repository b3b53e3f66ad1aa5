/*
 * Backs a Bitmap with a premultiplied QImage, which Surface reaches through impl() to draw from
 * and copy into.
 */
#include "platform/draw/Bitmap.h"

#include "platform/draw/QtAccess.h"

namespace Platform::Draw {

Bitmap::Bitmap(int width, int height) : impl_(std::make_unique<Impl>())
{
    // A negative size becomes 0, which gives a null image: width and height read 0 and getPixel
    // returns 0.
    impl_->image = QImage(width > 0 ? width : 0, height > 0 ? height : 0, QImage::Format_ARGB32_Premultiplied);
    setStandardDpi(impl_->image);
    // QImage leaves new pixels uninitialised.
    impl_->image.fill(Qt::transparent);
}

Bitmap::~Bitmap() = default;

int Bitmap::getWidth() const
{
    return impl_->image.width();
}

int Bitmap::getHeight() const
{
    return impl_->image.height();
}

std::uint32_t Bitmap::getPixel(int x, int y) const
{
    if (!impl_->image.valid(x, y)) {
        return 0;
    }
    return reinterpret_cast<const std::uint32_t*>(impl_->image.constScanLine(y))[x];
}

}  // namespace Platform::Draw
