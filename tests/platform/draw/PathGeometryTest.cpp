#include "platform/draw/PathGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Platform::Draw::PathGeometry;
using Platform::Draw::PointF;

// An arc from (100, 50) to (50, 100) on an ellipse of radii 50 and 30 turned by the rotation:
// the flags choose one of four candidate arcs. Each case names the centre of its ellipse and
// whether the flattened points run clockwise on screen, and how far round they go.
TEST(PathGeometry, ArcsFollowTheirEllipseAndTheFlagsChooseTheArc)
{
    struct Case {
        const char* name;
        PointF start, end;
        float rx, ry, rotation;
        bool clockwise, large;
        double cx, cy;       // centre of the chosen ellipse
        double sweepDegrees; // signed: positive clockwise on screen
    };
    const Case cases[] = {
        // Circle of radius 50 through (100, 50) and (50, 100): centres (50, 50) and (100, 100).
        {"small clockwise", {100, 50}, {50, 100}, 50, 50, 0, true, false, 50, 50, 90},
        {"small anticlockwise", {100, 50}, {50, 100}, 50, 50, 0, false, false, 100, 100, -90},
        {"large clockwise", {100, 50}, {50, 100}, 50, 50, 0, true, true, 100, 100, 270},
        {"large anticlockwise", {100, 50}, {50, 100}, 50, 50, 0, false, true, 50, 50, -270},
        // Radii too small to reach: scaled up until the chord is a diameter, a half turn either way.
        {"radii scaled up", {0, 0}, {100, 0}, 10, 10, 0, true, false, 50, 0, 180},
        {"radii scaled up, anticlockwise", {0, 0}, {100, 0}, 10, 10, 0, false, true, 50, 0, -180},
        // An ellipse turned by 90 degrees: its long axis upright.
        {"rotated ellipse", {30, 0}, {0, 50}, 50, 30, 90, true, false, 0, 0, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathGeometry geometry;
        geometry.beginFigure(c.start);
        geometry.addArc(c.end, c.rx, c.ry, c.rotation, c.clockwise, c.large);
        geometry.endFigure(false);
        const auto figures = geometry.getFigurePolygons();
        ASSERT_EQ(figures.size(), 1u);
        const auto& points = figures[0];
        ASSERT_GE(points.size(), 3u);
        // The radii as the ellipse was scaled: the start point lies on it.
        const double phi = c.rotation * std::numbers::pi / 180.0;
        auto local = [&](const PointF& p) {
            const double dx = p.x - c.cx;
            const double dy = p.y - c.cy;
            return std::pair{dx * std::cos(phi) + dy * std::sin(phi), -dx * std::sin(phi) + dy * std::cos(phi)};
        };
        const auto [sx, sy] = local(c.start);
        const double scale = std::sqrt(sx * sx / (c.rx * c.rx) + sy * sy / (c.ry * c.ry));
        const double rx = c.rx * scale;
        const double ry = c.ry * scale;
        double turned = 0.0;
        double previous = std::atan2(sy / ry, sx / rx);
        for (const PointF& p : points) {
            const auto [x, y] = local(p);
            const double angle = std::atan2(y / ry, x / rx);
            // Distance from the ellipse along the ray from its centre.
            const double r = std::hypot(x, y);
            const double onEllipse = r / std::hypot(x / rx, y / ry);
            EXPECT_NEAR(r, onEllipse, 0.01) << p.x << ", " << p.y;
            double step = angle - previous;
            step = std::remainder(step, 2.0 * std::numbers::pi);
            turned += step;
            previous = angle;
        }
        EXPECT_NEAR(turned * 180.0 / std::numbers::pi, c.sweepDegrees, 0.01);
        EXPECT_FLOAT_EQ(points.back().x, c.end.x);
        EXPECT_FLOAT_EQ(points.back().y, c.end.y);
    }
}

TEST(PathGeometry, ADegenerateArcIsALineOrNothing)
{
    PathGeometry line;
    line.beginFigure({0, 0});
    line.addArc({10, 0}, 0.0f, 5.0f, 0.0f, true, false);
    line.endFigure(false);
    const auto lineFigures = line.getFigurePolygons();
    ASSERT_EQ(lineFigures.size(), 1u);
    ASSERT_EQ(lineFigures[0].size(), 2u);
    EXPECT_FLOAT_EQ(lineFigures[0][1].x, 10.0f);

    PathGeometry none;
    none.beginFigure({3, 4});
    none.addArc({3, 4}, 5.0f, 5.0f, 0.0f, true, true);
    none.endFigure(false);
    const auto noneFigures = none.getFigurePolygons();
    ASSERT_LE(noneFigures.size(), 1u);
    if (!noneFigures.empty()) {
        EXPECT_EQ(noneFigures[0].size(), 1u);
    }
}

}  // namespace

TEST(PathGeometry, AMovedOrTurnedGeometryKeepsItsStrokeTolerance)
{
    Platform::Draw::PathGeometry fine;
    EXPECT_EQ(fine.getStrokeTolerance(), Platform::Draw::PathGeometry::kFineStrokeTolerance);
    Platform::Draw::PathGeometry coarse;
    coarse.setStrokeTolerance(Platform::Draw::PathGeometry::kCoarseStrokeTolerance);
    coarse.beginFigure({0.0f, 0.0f});
    coarse.addBezier({10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f});
    coarse.endFigure(true);
    const Platform::Draw::Matrix3x2 turned{0.0f, 1.0f, -1.0f, 0.0f, 5.0f, 7.0f};
    EXPECT_EQ(coarse.transformed(turned)->getStrokeTolerance(), Platform::Draw::PathGeometry::kCoarseStrokeTolerance);
    EXPECT_EQ(fine.transformed(turned)->getStrokeTolerance(), Platform::Draw::PathGeometry::kFineStrokeTolerance);
}
