#pragma once

// Internal to the drawing layer: the Qt objects behind its types.

#include "platform/draw/Bitmap.h"
#include "platform/draw/Brush.h"
#include "platform/draw/PathGeometry.h"
#include "platform/draw/StrokeStyle.h"

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QPen>

#include <cstdint>

namespace Platform::Draw {

struct Bitmap::Impl {
    QImage image;
    // The last box-filtered shrink and its size; drawing is on one thread.
    mutable QImage shrunk;
};

struct PathGeometry::Impl {
    QPainterPath path;
    float strokeTolerance = PathGeometry::kFineStrokeTolerance;
};

// Every image a target paints on: 96 dpi, so a font's point size × 4/3 is its pixel size.
constexpr int kDotsPerMeter = 3780;
void setStandardDpi(QImage& image);
// The painter's image format for a GPU texture format; false for one it cannot draw into.
bool imageFormatOf(std::uint32_t format, QImage::Format& image);

QColor toQColor(const Color& color);
QBrush toQBrush(const Brush& brush);
// A null style is flat caps, miter join, limit 10.
QPen toQPen(const Brush& brush, float width, const StrokeStyle* style);

}  // namespace Platform::Draw
