/*
 * Collects figures in a QPainterPath and gives them out flattened, measured or mapped. beginFigure
 * sets the current point; each line, curve or arc starts there and moves it on, so segments must
 * be added in drawing order. Arcs become cubics as they are added, so readers of the path need no
 * arc case.
 */
#include "platform/draw/PathGeometry.h"

#include "platform/draw/QtAccess.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform::Draw {

PathGeometry::PathGeometry() : impl_(std::make_unique<Impl>())
{
    impl_->path.setFillRule(Qt::OddEvenFill);
}

PathGeometry::~PathGeometry() = default;

void PathGeometry::setFillMode(FillMode mode)
{
    impl_->path.setFillRule(mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
}

void PathGeometry::beginFigure(const PointF& start)
{
    impl_->path.moveTo(start.x, start.y);
}

void PathGeometry::addLine(const PointF& point)
{
    impl_->path.lineTo(point.x, point.y);
}

PointF PathGeometry::getCurrentPoint() const
{
    const QPointF point = impl_->path.currentPosition();
    return {static_cast<float>(point.x()), static_cast<float>(point.y())};
}

void PathGeometry::addBezier(const PointF& control1, const PointF& control2, const PointF& end)
{
    impl_->path.cubicTo(control1.x, control1.y, control2.x, control2.y, end.x, end.y);
}

void PathGeometry::addQuadraticBezier(const PointF& control, const PointF& end)
{
    impl_->path.quadTo(control.x, control.y, end.x, end.y);
}

void PathGeometry::endFigure(bool closed)
{
    // An open figure needs no mark: a fill closes it by itself, while a stroke leaves its two ends
    // capped.
    if (closed) {
        impl_->path.closeSubpath();
    }
}

void PathGeometry::addArc(const PointF& end, float radiusX, float radiusY, float rotationDegrees, bool clockwise,
                          bool large)
{
    QPainterPath& path = impl_->path;
    const QPointF start = path.currentPosition();
    const double x1 = start.x();
    const double y1 = start.y();
    const double x2 = end.x;
    const double y2 = end.y;
    // Coinciding ends fix no ellipse, so nothing is added, even for a large arc.
    if (x1 == x2 && y1 == y2) {
        return;
    }
    double rx = std::abs(static_cast<double>(radiusX));
    double ry = std::abs(static_cast<double>(radiusY));
    if (rx == 0.0 || ry == 0.0) {
        path.lineTo(x2, y2);
        return;
    }
    // Endpoint to centre form; y grows downwards, so clockwise is the positive angle direction.
    const double phi = static_cast<double>(rotationDegrees) * std::numbers::pi / 180.0;
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    const double hx = (x1 - x2) / 2.0;
    const double hy = (y1 - y2) / 2.0;
    // Half the chord, turned by -phi into the ellipse's own axes, where the ellipse equation has
    // no cross term.
    const double px = c * hx + s * hy;
    const double py = -s * hx + c * hy;
    const double lambda = (px * px) / (rx * rx) + (py * py) / (ry * ry);
    // Above 1 the ellipse cannot span the chord. From (0, 0) to (10, 0) with radii 3, lambda is
    // 25/9, so both radii grow by 5/3 to 5 and the arc is a half circle.
    if (lambda > 1.0) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double numerator = rx * rx * ry * ry - rx * rx * py * py - ry * ry * px * px;
    const double denominator = rx * rx * py * py + ry * ry * px * px;
    // After scaling, the numerator is 0 up to rounding; max keeps a tiny negative out of the root.
    double k = std::sqrt(std::max(0.0, numerator / denominator));
    // Two centres fit, one on each side of the chord. From (0, 0) to (10, 0) with radii 10, small
    // and clockwise, k stays +1.73 and the centre is (5, 8.66): the arc runs from -120 to -60
    // degrees, a sweep of +60.
    if (large == clockwise) {
        k = -k;
    }
    const double qx = k * rx * py / ry;
    const double qy = -k * ry * px / rx;
    const double cx = c * qx - s * qy + (x1 + x2) / 2.0;
    const double cy = s * qx + c * qy + (y1 + y2) / 2.0;
    const double theta = std::atan2((py - qy) / ry, (px - qx) / rx);
    double sweep = std::atan2((-py - qy) / ry, (-px - qx) / rx) - theta;
    // The difference of two angles lands on either side of a half turn; the direction decides.
    if (clockwise && sweep < 0.0) {
        // From 170 to -170 degrees the difference is -340; clockwise it becomes +20.
        sweep += 2.0 * std::numbers::pi;
    } else if (!clockwise && sweep > 0.0) {
        sweep -= 2.0 * std::numbers::pi;
    }
    if (sweep == 0.0) {
        return;
    }
    // Pieces of at most 15 degrees: a sweep of 60 gives 4. The 1e-9 stops rounding from turning an
    // exact 6 into 7.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 12.0) - 1e-9)));
    const double step = sweep / pieces;
    // Scales the tangents to the control point distance at which a cubic follows the arc. It takes
    // the sign of step, so anticlockwise pieces get handles pointing their way.
    const double alpha = 4.0 / 3.0 * std::tan(step / 4.0);
    auto point = [&](double t) {
        return QPointF(cx + rx * std::cos(t) * c - ry * std::sin(t) * s,
                       cy + rx * std::cos(t) * s + ry * std::sin(t) * c);
    };
    auto tangent = [&](double t) {
        return QPointF(-rx * std::sin(t) * c - ry * std::cos(t) * s, -rx * std::sin(t) * s + ry * std::cos(t) * c);
    };
    double t0 = theta;
    for (int i = 0; i < pieces; ++i) {
        const double t1 = t0 + step;
        const QPointF p0 = point(t0);
        // The last piece ends on the caller's exact point, not the computed one, so the next
        // segment starts without a rounding gap.
        const QPointF p1 = i + 1 == pieces ? QPointF(x2, y2) : point(t1);
        path.cubicTo(p0 + alpha * tangent(t0), p1 - alpha * tangent(t1), p1);
        t0 = t1;
    }
}

std::vector<std::vector<PointF>> PathGeometry::getFigurePolygons() const
{
    std::vector<std::vector<PointF>> figures;
    // A closed figure's polygon repeats its start as its last point.
    for (const QPolygonF& polygon : impl_->path.toSubpathPolygons()) {
        auto& points = figures.emplace_back();
        for (const QPointF& point : polygon) {
            points.push_back({static_cast<float>(point.x()), static_cast<float>(point.y())});
        }
    }
    return figures;
}

RectF PathGeometry::getBounds() const
{
    const QRectF box = impl_->path.boundingRect();
    return {static_cast<float>(box.left()), static_cast<float>(box.top()), static_cast<float>(box.right()),
            static_cast<float>(box.bottom())};
}

std::shared_ptr<PathGeometry> PathGeometry::transformed(const Matrix3x2& m) const
{
    auto result = std::make_shared<PathGeometry>();
    // QTransform uses the same row-vector form, so the fields pass straight across without
    // transposing.
    const QTransform transform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
    result->impl_->path = transform.map(impl_->path);
    // The mapped path brings its fill rule along, but the tolerance lies outside it. It is in
    // pixels, so it is copied unscaled.
    result->impl_->strokeTolerance = impl_->strokeTolerance;
    return result;
}

void PathGeometry::setStrokeTolerance(float pixels)
{
    impl_->strokeTolerance = pixels;
}

float PathGeometry::getStrokeTolerance() const
{
    return impl_->strokeTolerance;
}

}  // namespace Platform::Draw
