#pragma once

#include "platform/draw/DrawTypes.h"

#include <memory>
#include <vector>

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
    // Where the open figure ends now.
    PointF getCurrentPoint() const;
    void addBezier(const PointF& control1, const PointF& control2, const PointF& end);
    void addQuadraticBezier(const PointF& control, const PointF& end);
    void endFigure(bool closed);
    // An elliptical arc from the current point to end, in the endpoint form: radii too
    // small to reach end are scaled up; emitted as cubics of at most 15 degrees.
    void addArc(const PointF& end, float radiusX, float radiusY, float rotationDegrees, bool clockwise, bool large);
    // Each figure flattened into points, as the painter fills it.
    std::vector<std::vector<PointF>> getFigurePolygons() const;
    // The tight box of the figures.
    RectF getBounds() const;
    // A new geometry holding this one's figures mapped through the matrix.
    std::shared_ptr<PathGeometry> transformed(const Matrix3x2& matrix) const;

    // How far, in pixels, the lines a stroke makes of the curves may stray from them.
    // The stroker offsets lines exactly but joins them at every point: the fine
    // hundredth that figures need costs glyph borders several times a tenth.
    static constexpr float kFineStrokeTolerance = 0.01f;
    static constexpr float kCoarseStrokeTolerance = 0.1f;
    void setStrokeTolerance(float pixels);
    float getStrokeTolerance() const;

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform::Draw
