#include "platform/image/BitmapPixels.h"

#include <QImage>

#include <cstring>

#include "platform/draw/Bitmap.h"
#include "platform/draw/QtAccess.h"

namespace Platform::Image {

std::unique_ptr<Draw::Bitmap> createBitmap(const void* pixels, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t pitch, PixelLayout layout)
{
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    if (layout == PixelLayout::PremultipliedRgba) {
        format = QImage::Format_RGBA8888_Premultiplied;
    } else if (layout == PixelLayout::OpaqueRgba) {
        format = QImage::Format_RGBX8888;
    }
    const QImage view(static_cast<const uchar*>(pixels), static_cast<int>(width), static_cast<int>(height),
                      static_cast<qsizetype>(pitch), format);
    if (view.isNull()) {
        return nullptr;
    }
    auto bitmap = std::make_unique<Draw::Bitmap>(static_cast<int>(width), static_cast<int>(height));
    QImage& target = bitmap->impl().image;
    // The bitmap keeps its own dpi; only the pixels are replaced.
    const QImage converted = view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (std::uint32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(target.scanLine(static_cast<int>(y)));
        std::memcpy(row, converted.constScanLine(static_cast<int>(y)), std::size_t(width) * 4);
        if (layout == PixelLayout::OpaqueRgba) {
            // Qt trusts the fourth byte of RGBX to be 255; the source's is not.
            for (std::uint32_t x = 0; x < width; ++x) {
                row[x] |= 0xFF000000u;
            }
        }
    }
    return bitmap;
}

}  // namespace Platform::Image
