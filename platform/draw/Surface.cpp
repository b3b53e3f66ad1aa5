#include "platform/draw/Surface.h"

#include "platform/draw/QtAccess.h"
#include "platform/draw/SurfaceImpl.h"
#include "platform/text/TextLayoutDraw.h"

#include <QPainterPathStroker>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <vector>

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

// Curves as lines within the tolerance: the stroker offsets lines exactly,
// where its offsets of wide curves stray by a tenth of a pixel.
QPainterPath flattened(const QPainterPath& path, double tolerance)
{
    QPainterPath lines;
    lines.setFillRule(path.fillRule());
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            last = e;
            lines.moveTo(last);
        } else if (e.isLineTo()) {
            last = e;
            lines.lineTo(last);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF p0 = last;
            const QPointF p1 = e;
            const QPointF p2 = path.elementAt(i + 1);
            const QPointF p3 = path.elementAt(i + 2);
            const QPointF d1 = p0 - 2 * p1 + p2;
            const QPointF d2 = p1 - 2 * p2 + p3;
            const double bend = 6.0 * std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
            const int pieces = std::clamp(static_cast<int>(std::ceil(std::sqrt(bend / (8.0 * tolerance)))), 1, 1024);
            for (int k = 1; k <= pieces; ++k) {
                const double t = static_cast<double>(k) / pieces;
                const double u = 1.0 - t;
                lines.lineTo(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
            }
            last = p3;
            i += 2;
        }
    }
    // A closed figure still ends on its start point, which the stroker joins.
    return lines;
}

// Qt's antialiasing rasterizer walks every scanline of an edge once for each band of rows
// it renders, so a tall figure costs the square of its height. Cut into slices this tall,
// each piece of an edge is walked about once. The coverage of a row comes only from the
// pieces within it, so the slices add up to the figure; the cuts round to the rasterizer's
// 64th of a pixel, which moves an edge pixel's coverage by a level at most.
constexpr int kSliceRows = 32;

// The polygon's part at or below (keepBelow) or at or above the line y = limit; the cut
// adds only level edges, which cover nothing.
void clipAtRow(const std::vector<QPointF>& polygon, double limit, bool keepBelow, std::vector<QPointF>& part)
{
    part.clear();
    const auto keeps = [&](const QPointF& p) { return keepBelow ? p.y() >= limit : p.y() <= limit; };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        const bool keepA = keeps(a);
        if (keepA) {
            part.push_back(a);
        }
        if (keepA != keeps(b)) {
            const double t = (limit - a.y()) / (b.y() - a.y());
            part.emplace_back(a.x() + t * (b.x() - a.x()), limit);
        }
    }
}

// The figure as slices of kSliceRows rows from top to bottom; the path has lines only.
QPainterPath sliced(const QPainterPath& path, int top, int bottom)
{
    std::vector<std::vector<QPointF>> polygons;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || polygons.empty()) {
            polygons.emplace_back();
        }
        polygons.back().emplace_back(e.x, e.y);
    }
    QPainterPath slices;
    slices.setFillRule(path.fillRule());
    std::vector<QPointF> below;
    std::vector<QPointF> slice;
    for (int y = top; y < bottom; y += kSliceRows) {
        for (const std::vector<QPointF>& polygon : polygons) {
            clipAtRow(polygon, y, true, below);
            clipAtRow(below, std::min(y + kSliceRows, bottom), false, slice);
            if (slice.size() < 3) {
                continue;
            }
            slices.moveTo(slice[0]);
            for (std::size_t k = 1; k < slice.size(); ++k) {
                slices.lineTo(slice[k]);
            }
            slices.closeSubpath();
        }
    }
    return slices;
}

// Qt's raster engine hands the spans of a large fill to the global thread pool in pieces and
// waits for each, unless it runs on one of the pool's threads already; on a busy or a single
// core the hand-offs cost more than the spans. One pool thread takes the whole fill instead.
void fillOnPoolThread(QPainter& painter, const QPainterPath& figure, const QBrush& brush)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool == nullptr || pool->contains(QThread::currentThread())) {
        painter.fillPath(figure, brush);
        return;
    }
    // A reserved thread runs however busy the pool is: the wait cannot starve.
    pool->reserveThread();
    QSemaphore done;
    pool->startOnReservedThread([&] {
        painter.fillPath(figure, brush);
        done.release();
    });
    done.acquire();
}

void fillPath(Surface::Impl& impl, const QPainterPath& path, const QBrush& brush)
{
    QPainter& painter = *impl.painter;
    const QTransform transform = painter.combinedTransform();
    const QRectF bounds = transform.mapRect(path.controlPointRect());
    const double height = impl.image->height();
    if (!std::isfinite(bounds.top()) || !std::isfinite(bounds.bottom())) {
        painter.fillPath(path, brush);
        return;
    }
    const int top = static_cast<int>(std::clamp(std::floor(bounds.top()), 0.0, height));
    const int bottom = static_cast<int>(std::clamp(std::ceil(bounds.bottom()), 0.0, height));
    if (bottom - top <= 2 * kSliceRows) {
        painter.fillPath(path, brush);
        return;
    }
    bool lines = transform.isIdentity();
    for (int i = 0; lines && i < path.elementCount(); ++i) {
        lines = !path.elementAt(i).isCurveTo();
    }
    fillOnPoolThread(painter, lines ? sliced(path, top, bottom) : path, brush);
}

// The stroke's outline is filled rather than stroked: the painter's thin-pen
// paths join and cap thin strokes in their own way.
void strokeOutline(Surface::Impl& impl, const QPainterPath& path, const Brush& brush, float width,
                   const StrokeStyle* style, float tolerance = PathGeometry::kFineStrokeTolerance)
{
    QPainterPathStroker stroker(toQPen(brush, width, style));
    stroker.setCurveThreshold(tolerance);
    const QPainterPath outline = stroker.createStroke(flattened(path, tolerance));
    fillPath(impl, outline, toQBrush(brush));
    impl.markDrawn(outline.controlPointRect());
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
    impl_->drawn = QRect();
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
    const QRectF area(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom));
    impl_->painter->fillRect(area, toQBrush(brush));
    impl_->markDrawn(area.normalized());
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
    strokeOutline(*impl_, path, brush, strokeWidth, style);
}

void Surface::drawRoundedRectangle(const RectF& rect, float radius, const Brush& brush, float strokeWidth)
{
    if (!isDrawing() || strokeWidth <= 0.0f) {
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), radius, radius);
    strokeOutline(*impl_, path, brush, strokeWidth, nullptr);
}

void Surface::fillRoundedRectangle(const RectF& rect, float radius, const Brush& brush)
{
    if (!isDrawing()) {
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), radius, radius);
    fillPath(*impl_, path, toQBrush(brush));
    impl_->markDrawn(path.controlPointRect());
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
    strokeOutline(*impl_, path, brush, strokeWidth, style);
}

void Surface::fillEllipse(const PointF& centre, float radiusX, float radiusY, const Brush& brush)
{
    if (!isDrawing()) {
        return;
    }
    QPainterPath path;
    path.addEllipse(QPointF(centre.x, centre.y), radiusX, radiusY);
    fillPath(*impl_, path, toQBrush(brush));
    impl_->markDrawn(path.controlPointRect());
}

void Surface::drawEllipse(const PointF& centre, float radiusX, float radiusY, const Brush& brush, float strokeWidth,
                          const StrokeStyle* style)
{
    if (!isDrawing() || strokeWidth <= 0.0f || radiusX < 0.0f || radiusY < 0.0f) {
        return;
    }
    // Built clockwise (y down) from the rightmost point, so that dashes begin there.
    QPainterPath path;
    path.moveTo(centre.x + radiusX, centre.y);
    path.arcTo(QRectF(centre.x - radiusX, centre.y - radiusY, 2.0f * radiusX, 2.0f * radiusY), 0.0, -360.0);
    path.closeSubpath();
    strokeOutline(*impl_, path, brush, strokeWidth, style);
}

void Surface::drawGeometry(const PathGeometry& geometry, const Brush& brush, float strokeWidth,
                           const StrokeStyle* style)
{
    if (!isDrawing() || strokeWidth <= 0.0f) {
        return;
    }
    strokeOutline(*impl_, geometry.impl().path, brush, strokeWidth, style, geometry.getStrokeTolerance());
}

void Surface::fillGeometry(const PathGeometry& geometry, const Brush& brush)
{
    if (!isDrawing()) {
        return;
    }
    fillPath(*impl_, geometry.impl().path, toQBrush(brush));
    impl_->markDrawn(geometry.impl().path.controlPointRect());
}

void Surface::drawBitmap(const Bitmap& bitmap, const RectF& destination, float opacity, Interpolation interpolation)
{
    if (!isDrawing()) {
        return;
    }
    QPainter& painter = *impl_->painter;
    painter.save();
    painter.setOpacity(opacity);
    const QImage& image = bitmap.impl().image;
    const QRectF target(QPointF(destination.left, destination.top), QPointF(destination.right, destination.bottom));
    impl_->markDrawn(target.normalized());
    const int width = static_cast<int>(std::lround(target.width()));
    const int height = static_cast<int>(std::lround(target.height()));
    if (interpolation == Interpolation::MultiSampleLinear && width > 0 && height > 0 &&
        (width < image.width() || height < image.height())) {
        // A bilinear shrink skips source pixels and shimmers; the smooth scale averages them.
        QImage& shrunk = bitmap.impl().shrunk;
        if (shrunk.width() != width || shrunk.height() != height) {
            shrunk = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, shrunk, QRectF(0, 0, shrunk.width(), shrunk.height()));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, interpolation != Interpolation::NearestNeighbor);
        painter.drawImage(target, image, QRectF(0, 0, image.width(), image.height()));
    }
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
    // Glyphs may reach past any box the layout gives: only the clip bounds them.
    if (clip) {
        impl_->markDrawn(QRectF(QPointF(clip->left, clip->top), QPointF(clip->right, clip->bottom)).normalized());
    } else {
        impl_->markAllDrawn();
    }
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
    bitmap.impl().shrunk = QImage();
    const QImage& source = *impl_->image;
    QImage& target = bitmap.impl().image;
    if (target.format() != QImage::Format_ARGB32_Premultiplied) {
        // An opaque picture stops being one when translucent pixels are copied in.
        target = target.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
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
