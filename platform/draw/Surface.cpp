#include "platform/draw/Surface.h"

#include "platform/draw/QtAccess.h"
#include "platform/draw/SurfaceImpl.h"
#include "platform/text/TextLayoutDraw.h"

#include <QPainterPathStroker>

#include <cmath>

namespace Platform::Draw {

namespace {

// Pixel columns [first, last) whose centres lie in [low, high).
void centreSpan(float low, float high, int& first, int& last)
{
    first = static_cast<int>(std::ceil(low - 0.5f));
    last = static_cast<int>(std::ceil(high - 0.5f));
    if (last < first) {
        last = first;
    }
}

// The stroke's outline is filled rather than stroked: the painter's thin-pen
// paths join and cap thin strokes in their own way.
void strokeOutline(QPainter& painter, const QPainterPath& path, const Brush& brush, float width,
                   const StrokeStyle* style)
{
    QPainterPathStroker stroker(toQPen(brush, width, style));
    painter.fillPath(stroker.createStroke(path), toQBrush(brush));
}

}  // namespace

Surface::Surface() : impl_(std::make_unique<Impl>()) {}

Surface::~Surface()
{
    if (impl_->painter) {
        impl_->painter->end();
    }
}

void Surface::beginDraw()
{
    if (impl_->painter) {
        return;
    }
    prepareImage();
    impl_->clips.clear();
    if (impl_->image == nullptr || impl_->image->isNull()) {
        return;
    }
    impl_->painter = std::make_unique<QPainter>();
    if (impl_->painter->begin(impl_->image)) {
        impl_->painter->setRenderHint(QPainter::Antialiasing, true);
        impl_->painter->setRenderHint(QPainter::TextAntialiasing, true);
    }
}

Os::HResult Surface::endDraw()
{
    if (!impl_->painter) {
        imageFinished();
        return impl_->image && !impl_->image->isNull() ? Os::kOk : Os::kFail;
    }
    const bool wasActive = impl_->painter->isActive();
    const bool ended = !wasActive || impl_->painter->end();
    impl_->painter.reset();
    impl_->clips.clear();
    imageFinished();
    return wasActive && ended ? Os::kOk : Os::kFail;
}

bool Surface::isDrawing() const
{
    return impl_->painter && impl_->painter->isActive();
}

int Surface::getPixelWidth() const
{
    return impl_->image ? impl_->image->width() : 0;
}

int Surface::getPixelHeight() const
{
    return impl_->image ? impl_->image->height() : 0;
}

void Surface::fillRectangle(const RectF& rect, const Brush& brush)
{
    if (!isDrawing()) {
        return;
    }
    impl_->painter->fillRect(QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)), toQBrush(brush));
}

void Surface::drawRectangle(const RectF& rect, const Brush& brush, float strokeWidth, const StrokeStyle* style)
{
    if (!isDrawing() || strokeWidth <= 0.0f) {
        return;
    }
    QPainterPath path;
    path.moveTo(rect.left, rect.top);
    path.lineTo(rect.right, rect.top);
    path.lineTo(rect.right, rect.bottom);
    path.lineTo(rect.left, rect.bottom);
    path.closeSubpath();
    strokeOutline(*impl_->painter, path, brush, strokeWidth, style);
}

void Surface::drawRoundedRectangle(const RectF& rect, float radius, const Brush& brush, float strokeWidth)
{
    if (!isDrawing() || strokeWidth <= 0.0f) {
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), radius, radius);
    strokeOutline(*impl_->painter, path, brush, strokeWidth, nullptr);
}

void Surface::fillRoundedRectangle(const RectF& rect, float radius, const Brush& brush)
{
    if (!isDrawing()) {
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), radius, radius);
    impl_->painter->fillPath(path, toQBrush(brush));
}

void Surface::drawLine(const PointF& p0, const PointF& p1, const Brush& brush, float strokeWidth,
                       const StrokeStyle* style)
{
    if (!isDrawing() || strokeWidth <= 0.0f) {
        return;
    }
    QPainterPath path;
    path.moveTo(p0.x, p0.y);
    path.lineTo(p1.x, p1.y);
    strokeOutline(*impl_->painter, path, brush, strokeWidth, style);
}

void Surface::fillEllipse(const PointF& centre, float radiusX, float radiusY, const Brush& brush)
{
    if (!isDrawing()) {
        return;
    }
    QPainterPath path;
    path.addEllipse(QPointF(centre.x, centre.y), radiusX, radiusY);
    impl_->painter->fillPath(path, toQBrush(brush));
}

void Surface::drawGeometry(const PathGeometry& geometry, const Brush& brush, float strokeWidth,
                           const StrokeStyle* style)
{
    if (!isDrawing() || strokeWidth <= 0.0f) {
        return;
    }
    strokeOutline(*impl_->painter, geometry.impl().path, brush, strokeWidth, style);
}

void Surface::fillGeometry(const PathGeometry& geometry, const Brush& brush)
{
    if (!isDrawing()) {
        return;
    }
    impl_->painter->fillPath(geometry.impl().path, toQBrush(brush));
}

void Surface::drawBitmap(const Bitmap& bitmap, const RectF& destination, float opacity, Interpolation interpolation)
{
    if (!isDrawing()) {
        return;
    }
    QPainter& painter = *impl_->painter;
    painter.save();
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, interpolation == Interpolation::Linear);
    const QImage& image = bitmap.impl().image;
    painter.drawImage(QRectF(QPointF(destination.left, destination.top), QPointF(destination.right, destination.bottom)),
                      image, QRectF(0, 0, image.width(), image.height()));
    painter.restore();
}

void Surface::drawTextLayout(const Text::QtTextLayout& layout, const PointF& origin, const Brush& brush,
                             const RectF* clip)
{
    if (!isDrawing()) {
        return;
    }
    QPainter& painter = *impl_->painter;
    painter.save();
    if (clip) {
        painter.setClipRect(QRectF(QPointF(clip->left, clip->top), QPointF(clip->right, clip->bottom)),
                            Qt::IntersectClip);
    }
    painter.setPen(QPen(toQBrush(brush), 1.0));
    Text::drawTextLayout(painter, layout, QPointF(origin.x, origin.y));
    painter.restore();
}

void Surface::pushAxisAlignedClip(const RectF& rect)
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    centreSpan(rect.left, rect.right, left, right);
    centreSpan(rect.top, rect.bottom, top, bottom);
    QRect clip(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (right <= left || bottom <= top) {
        clip = QRect();
    }
    if (!impl_->clips.empty()) {
        clip = clip.intersected(impl_->clips.back());
    }
    impl_->clips.push_back(clip);
    if (isDrawing()) {
        impl_->painter->setClipRect(clip.isValid() ? clip : QRect(0, 0, 0, 0), Qt::ReplaceClip);
    }
}

void Surface::popAxisAlignedClip()
{
    if (impl_->clips.empty()) {
        return;
    }
    impl_->clips.pop_back();
    if (!isDrawing()) {
        return;
    }
    if (impl_->clips.empty()) {
        impl_->painter->setClipping(false);
    } else {
        const QRect& clip = impl_->clips.back();
        impl_->painter->setClipRect(clip.isValid() ? clip : QRect(0, 0, 0, 0), Qt::ReplaceClip);
    }
}

std::unique_ptr<Bitmap> Surface::createBitmap(int width, int height) const
{
    return std::make_unique<Bitmap>(width, height);
}

void Surface::copyToBitmap(Bitmap& bitmap, int destinationX, int destinationY, int left, int top, int right,
                           int bottom) const
{
    if (impl_->image == nullptr) {
        return;
    }
    const QImage& source = *impl_->image;
    QImage& target = bitmap.impl().image;
    for (int y = top; y < bottom; ++y) {
        const int ty = destinationY + (y - top);
        if (y < 0 || y >= source.height() || ty < 0 || ty >= target.height()) {
            continue;
        }
        const auto* from = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
        auto* to = reinterpret_cast<std::uint32_t*>(target.scanLine(ty));
        for (int x = left; x < right; ++x) {
            const int tx = destinationX + (x - left);
            if (x >= 0 && x < source.width() && tx >= 0 && tx < target.width()) {
                to[tx] = from[x];
            }
        }
    }
}

std::uint32_t Surface::getPixel(int x, int y) const
{
    if (impl_->image == nullptr || !impl_->image->valid(x, y)) {
        return 0;
    }
    if (impl_->image->format() != QImage::Format_ARGB32_Premultiplied) {
        return qPremultiply(impl_->image->pixelColor(x, y).rgba());
    }
    return reinterpret_cast<const std::uint32_t*>(impl_->image->constScanLine(y))[x];
}

}  // namespace Platform::Draw
