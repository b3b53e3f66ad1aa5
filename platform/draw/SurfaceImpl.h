#pragma once

// Internal to the drawing layer.

#include "platform/draw/Surface.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <memory>
#include <vector>

namespace Platform::Draw {

struct Surface::Impl {
    // The image painted on; set by the surface kind in prepareImage.
    QImage* image = nullptr;
    std::unique_ptr<QPainter> painter;
    std::vector<QRect> clips;
};

}  // namespace Platform::Draw
