#include "platform/draw/PathGeometry.h"

#include "platform/draw/QtAccess.h"

#include <QTransform>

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
    if (closed) {
        impl_->path.closeSubpath();
    }
}

std::shared_ptr<PathGeometry> PathGeometry::transformed(const Matrix3x2& m) const
{
    auto result = std::make_shared<PathGeometry>();
    const QTransform transform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
    result->impl_->path = transform.map(impl_->path);
    return result;
}

}  // namespace Platform::Draw
