#pragma once

// Internal to the drawing layer.

#include "platform/draw/Surface.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <cmath>
#include <memory>
#include <vector>

namespace Platform::Draw {

struct Surface::Impl {
    // The image painted on; set by the surface kind in prepareImage.
    QImage* image = nullptr;
    std::unique_ptr<QPainter> painter;
    std::vector<QRect> clips;
    // Pixels the drawing since the opening may have changed, in image coordinates.
    QRect drawn;

    // The rectangle's antialiased pixels under the painter's transform and clip.
    void markDrawn(const QRectF& rect)
    {
        if (image == nullptr || rect.isEmpty()) {
            return;
        }
        const QRectF mapped = painter ? painter->combinedTransform().mapRect(rect) : rect;
        if (!std::isfinite(mapped.left()) || !std::isfinite(mapped.top()) || !std::isfinite(mapped.right())
            || !std::isfinite(mapped.bottom())) {
            markAllDrawn();
            return;
        }
        const QRectF inside = mapped & QRectF(image->rect()).adjusted(-2.0, -2.0, 2.0, 2.0);
        if (inside.isEmpty()) {
            return;
        }
        QRect pixels(QPoint(static_cast<int>(std::floor(inside.left())) - 1,
                            static_cast<int>(std::floor(inside.top())) - 1),
                     QPoint(static_cast<int>(std::ceil(inside.right())) + 1,
                            static_cast<int>(std::ceil(inside.bottom())) + 1));
        if (!clips.empty()) {
            pixels &= clips.back();
        }
        drawn |= pixels & image->rect();
    }
    void markAllDrawn()
    {
        if (image != nullptr) {
            drawn = image->rect();
        }
    }
};

}  // namespace Platform::Draw
