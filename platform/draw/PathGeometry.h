#pragma once

#include "platform/draw/DrawTypes.h"

#include <memory>

namespace Platform::Draw {

// 2-D affine matrix in row-vector form: (x, y) -> (x m11 + y m21 + dx, x m12 + y m22 + dy).
struct Matrix3x2 {
    float m11 = 1.0f;
    float m12 = 0.0f;
    float m21 = 0.0f;
    float m22 = 1.0f;
    float dx = 0.0f;
    float dy = 0.0f;
};

enum class FillMode { Alternate, Winding };

// Figures of lines and quadratic and cubic Béziers, filled by the fill mode.
class PathGeometry {
public:
    PathGeometry();
    ~PathGeometry();
    PathGeometry(const PathGeometry&) = delete;
    PathGeometry& operator=(const PathGeometry&) = delete;

    void setFillMode(FillMode mode);
    void beginFigure(const PointF& start);
    void addLine(const PointF& point);
    void addBezier(const PointF& control1, const PointF& control2, const PointF& end);
    void addQuadraticBezier(const PointF& control, const PointF& end);
    void endFigure(bool closed);
    // A new geometry holding this one's figures mapped through the matrix.
    std::shared_ptr<PathGeometry> transformed(const Matrix3x2& matrix) const;

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Draw
