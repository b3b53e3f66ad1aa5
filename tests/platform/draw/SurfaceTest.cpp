#include "platform/draw/Bitmap.h"
#include "platform/draw/Brush.h"
#include "platform/draw/PathGeometry.h"
#include "platform/draw/QtAccess.h"
#include "platform/draw/StrokeStyle.h"
#include "platform/draw/WindowTarget.h"
#include "UiEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestSupport::UiEnvironment);

using Platform::Draw::Color;
using Platform::Draw::RectF;
using Platform::Draw::SolidColorBrush;

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kRed = 0xFFFF0000;

// Clips keep the pixels whose centres lie inside, and nest by intersection.
TEST(Surface, ClipsKeepPixelsByTheirCentres)
{
    struct Case {
        RectF outer;
        RectF inner;
        int left, top, right, bottom;  // painted pixels [left, right) × [top, bottom)
    };
    const std::vector<Case> cases = {
        {{0.4f, 0.4f, 2.6f, 2.6f}, {0, 0, 20, 20}, 0, 0, 3, 3},
        {{0.6f, 0.6f, 2.4f, 2.4f}, {0, 0, 20, 20}, 1, 1, 2, 2},
        {{2, 2, 10, 10}, {5, 0, 20, 8}, 5, 2, 10, 8},
        {{2, 2, 4, 4}, {6, 6, 8, 8}, 0, 0, 0, 0},
    };
    Platform::Draw::WindowTarget target;
    target.resize(16, 16);
    const SolidColorBrush black(Color{0, 0, 0, 1});
    const SolidColorBrush red(Color{1, 0, 0, 1});
    for (const auto& c : cases) {
        target.beginDraw();
        target.fillRectangle(RectF{0, 0, 16, 16}, black);
        target.pushAxisAlignedClip(c.outer);
        target.pushAxisAlignedClip(c.inner);
        target.fillRectangle(RectF{-5, -5, 30, 30}, red);
        target.popAxisAlignedClip();
        target.popAxisAlignedClip();
        // Popped: drawing reaches everywhere again.
        target.fillRectangle(RectF{15, 15, 16, 16}, red);
        ASSERT_EQ(target.endDraw(), 0);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool inside = (x >= c.left && x < c.right && y >= c.top && y < c.bottom) || (x == 15 && y == 15);
                EXPECT_EQ(target.getPixel(x, y), inside ? kRed : kBlack) << x << "," << y;
            }
        }
    }
}

TEST(Surface, CopyToBitmapCutsAtBothEdges)
{
    Platform::Draw::WindowTarget target;
    target.resize(8, 8);
    target.beginDraw();
    target.fillRectangle(RectF{0, 0, 8, 8}, SolidColorBrush(Color{0, 0, 0, 1}));
    target.fillRectangle(RectF{6, 6, 8, 8}, SolidColorBrush(Color{1, 0, 0, 1}));
    ASSERT_EQ(target.endDraw(), 0);
    auto bitmap = target.createBitmap(4, 4);
    // The source runs past the image's corner; the part outside stays transparent.
    target.copyToBitmap(*bitmap, 0, 0, 6, 6, 10, 10);
    EXPECT_EQ(bitmap->getPixel(0, 0), kRed);
    EXPECT_EQ(bitmap->getPixel(1, 1), kRed);
    EXPECT_EQ(bitmap->getPixel(2, 2), 0u);
    EXPECT_EQ(bitmap->getPixel(3, 0), 0u);
}

TEST(Surface, DrawingOutsideADrawChangesNothing)
{
    Platform::Draw::WindowTarget target;
    target.resize(4, 4);
    target.beginDraw();
    target.fillRectangle(RectF{0, 0, 4, 4}, SolidColorBrush(Color{0, 0, 0, 1}));
    target.endDraw();
    target.fillRectangle(RectF{0, 0, 4, 4}, SolidColorBrush(Color{1, 0, 0, 1}));
    EXPECT_FALSE(target.isDrawing());
    EXPECT_EQ(target.getPixel(1, 1), kBlack);
}

}  // namespace

namespace {

// A rounded outline on pixel centres: the straight parts of a 1-pixel stroke fill whole
// pixels and leave their neighbours alone, a 2-pixel stroke covers half of each neighbour,
// and the corners are cut round.
TEST(Surface, RoundedRectangleEdgesLieOnPixelCentres)
{
    Platform::Draw::WindowTarget target;
    target.resize(20, 16);
    const SolidColorBrush black(Color{0, 0, 0, 1});
    const SolidColorBrush red(Color{1, 0, 0, 1});
    const auto redOf = [&target](int x, int y) { return static_cast<int>((target.getPixel(x, y) >> 16) & 0xff); };

    target.beginDraw();
    target.fillRectangle(RectF{0, 0, 20, 16}, black);
    target.drawRoundedRectangle(RectF{2.5f, 2.5f, 17.5f, 12.5f}, 3.0f, red, 1.0f);
    ASSERT_EQ(target.endDraw(), 0);
    struct Probe {
        int x, y, red;
    };
    const std::vector<Probe> thin = {
        {10, 2, 255}, {10, 12, 255}, {2, 7, 255}, {17, 7, 255},  // on the edges
        {10, 1, 0},   {10, 3, 0},    {1, 7, 0},   {3, 7, 0},     // beside them
        {10, 7, 0},                                               // inside
    };
    for (const Probe& p : thin) {
        EXPECT_EQ(redOf(p.x, p.y), p.red) << p.x << "," << p.y;
    }
    // The corner pixel lies off the arc.
    EXPECT_LT(redOf(2, 2), 128);

    target.beginDraw();
    target.fillRectangle(RectF{0, 0, 20, 16}, black);
    target.drawRoundedRectangle(RectF{2.5f, 2.5f, 17.5f, 12.5f}, 3.0f, red, 2.0f);
    ASSERT_EQ(target.endDraw(), 0);
    EXPECT_EQ(redOf(10, 2), 255);
    EXPECT_NEAR(redOf(10, 1), 128, 3);
    EXPECT_NEAR(redOf(10, 3), 128, 3);
    EXPECT_EQ(redOf(10, 0), 0);
    EXPECT_EQ(redOf(10, 7), 0);
}


// Below full size the multi-sample mode averages every source pixel it covers, made once
// per bitmap and size; enlarging it interpolates; nearest keeps blocks.
TEST(Surface, BitmapSamplingByInterpolation)
{
    using Platform::Draw::Interpolation;
    // Every fourth column white: a box average over four columns is a quarter white, while a
    // bilinear sample between two of them sees only black.
    auto stripes = std::make_unique<Platform::Draw::Bitmap>(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            reinterpret_cast<std::uint32_t*>(stripes->impl().image.scanLine(y))[x] = x % 4 != 3 ? kBlack : 0xFFFFFFFFu;
        }
    }
    Platform::Draw::WindowTarget target;
    target.resize(16, 16);
    const SolidColorBrush red(Color{1, 0, 0, 1});
    const auto draw = [&](const RectF& where, Interpolation interpolation) {
        target.beginDraw();
        target.fillRectangle(RectF{0, 0, 16, 16}, red);
        target.drawBitmap(*stripes, where, 1.0f, interpolation);
        ASSERT_EQ(target.endDraw(), 0);
    };
    draw(RectF{0, 0, 2, 2}, Interpolation::MultiSampleLinear);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const std::uint32_t p = target.getPixel(x, y);
            EXPECT_NEAR(int(p >> 16 & 0xff), 64, 2) << x << "," << y;
            EXPECT_NEAR(int(p & 0xff), 64, 2) << x << "," << y;
        }
    }
    EXPECT_EQ(target.getPixel(2, 0), kRed);
    // The shrink is kept for that size and made again for another.
    const qint64 kept = stripes->impl().shrunk.cacheKey();
    draw(RectF{4, 4, 6, 6}, Interpolation::MultiSampleLinear);
    EXPECT_EQ(stripes->impl().shrunk.cacheKey(), kept);
    draw(RectF{0, 0, 4, 4}, Interpolation::MultiSampleLinear);
    EXPECT_NE(stripes->impl().shrunk.cacheKey(), kept);
    EXPECT_EQ(stripes->impl().shrunk.width(), 4);

    // Twice the size: nearest keeps two-pixel blocks of pure black and white.
    draw(RectF{0, 0, 16, 16}, Interpolation::NearestNeighbor);
    EXPECT_EQ(target.getPixel(5, 0), kBlack);
    EXPECT_EQ(target.getPixel(6, 0), 0xFFFFFFFFu);
    EXPECT_EQ(target.getPixel(7, 0), 0xFFFFFFFFu);
    EXPECT_EQ(target.getPixel(8, 0), kBlack);
    // Enlarging in the multi-sample mode interpolates: greys between the columns.
    draw(RectF{0, 0, 16, 16}, Interpolation::MultiSampleLinear);
    bool grey = false;
    for (int x = 0; x < 16; ++x) {
        const int value = int(target.getPixel(x, 8) & 0xff);
        grey = grey || (value > 20 && value < 235);
    }
    EXPECT_TRUE(grey);
}
}  // namespace

namespace {

using Platform::Draw::PointF;

// The red coverage of every pixel of a red drawing on black, against a CPU reference that
// counts which of 8 x 8 samples of the pixel the shape covers.
struct ShapeCompare {
    int worst = 0;
    double mean = 0.0;
    int covered = 0;  // reference pixels at least half covered
};
// Pixels that skipped names are left out.
template <class Inside>
ShapeCompare shapeCompare(Platform::Draw::WindowTarget& target, int width, int height, Inside inside,
                          const std::function<bool(int, int)>& skipped = {})
{
    ShapeCompare result;
    double sum = 0.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (skipped && skipped(x, y)) {
                continue;
            }
            int hits = 0;
            for (int sy = 0; sy < 8; ++sy) {
                for (int sx = 0; sx < 8; ++sx) {
                    hits += inside(x + (sx + 0.5) / 8.0, y + (sy + 0.5) / 8.0) ? 1 : 0;
                }
            }
            const int expected = (hits * 255 + 32) / 64;
            const int red = static_cast<int>((target.getPixel(x, y) >> 16) & 0xff);
            result.worst = std::max(result.worst, std::abs(red - expected));
            sum += std::abs(red - expected);
            result.covered += hits >= 32 ? 1 : 0;
        }
    }
    result.mean = sum / (width * height);
    return result;
}

double segmentDistance(double px, double py, PointF a, PointF b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    const double t = length > 0.0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Ellipse outlines: the band of the stroke's width about the ellipse; dashed, only the
// dashes, measured along the outline clockwise from its rightmost point.
TEST(Surface, EllipseOutlinesAgainstACpuReference)
{
    struct Case {
        const char* name;
        PointF centre;
        float rx, ry, width;
        bool dashed;
    };
    const std::vector<Case> cases = {
        {"circle 36 at 1.2", {40.5f, 40.5f}, 36.0f, 36.0f, 1.2f, false},
        {"circle 4 at 3.0", {12.5f, 12.5f}, 4.0f, 4.0f, 3.0f, false},
        {"circle 16 at 2.4 off the pixel grid", {30.3f, 29.8f}, 16.0f, 16.0f, 2.4f, false},
        {"ellipse 30 x 12 at 2.4", {40.0f, 40.0f}, 30.0f, 12.0f, 2.4f, false},
        {"circle 36 dashed 3 on 3 off", {40.5f, 40.5f}, 36.0f, 36.0f, 1.2f, true},
        {"circle 20 dashed at 2.4", {40.5f, 40.5f}, 20.0f, 20.0f, 2.4f, true},
    };
    const Platform::Draw::StrokeStyle dots(
        Platform::Draw::StrokeStyleProperties{Platform::Draw::CapStyle::Flat, Platform::Draw::CapStyle::Flat,
                                              Platform::Draw::CapStyle::Flat, Platform::Draw::LineJoin::Miter, 10.0f,
                                              Platform::Draw::DashStyle::Custom, 0.0f},
        {3.0f, 3.0f});
    constexpr int kSize = 80;
    for (const Case& c : cases) {
        // The outline as 4096 points, with the length along it of each.
        std::vector<PointF> outline;
        std::vector<double> along;
        double length = 0.0;
        for (int k = 0; k <= 4096; ++k) {
            const double angle = 2.0 * std::numbers::pi * k / 4096.0;
            const PointF point{static_cast<float>(c.centre.x + c.rx * std::cos(angle)),
                               static_cast<float>(c.centre.y + c.ry * std::sin(angle))};
            if (!outline.empty()) {
                length += std::hypot(point.x - outline.back().x, point.y - outline.back().y);
            }
            outline.push_back(point);
            along.push_back(length);
        }
        const double period = 6.0 * c.width;
        const double nearest = std::min(c.rx, c.ry);
        const auto inside = [&](double x, double y) {
            const double ex = (x - c.centre.x) / c.rx;
            const double ey = (y - c.centre.y) / c.ry;
            // The ellipse scaled by s lies at least |s - 1| times the smaller radius from it.
            if (std::abs(std::hypot(ex, ey) - 1.0) * nearest > c.width / 2.0 + 0.01) {
                return false;
            }
            // The closest point lies near the one of the same parameter angle.
            double angle = std::atan2(ey, ex);
            if (angle < 0.0) {
                angle += 2.0 * std::numbers::pi;
            }
            const auto middle = static_cast<std::ptrdiff_t>(angle / (2.0 * std::numbers::pi) * 4096.0);
            double best = 1e9;
            std::size_t closest = 0;
            for (std::ptrdiff_t k = middle - 96; k <= middle + 96; ++k) {
                const std::size_t i = static_cast<std::size_t>((k % 4096 + 4096) % 4096) + 1;
                const double d = segmentDistance(x, y, outline[i - 1], outline[i]);
                if (d < best) {
                    best = d;
                    closest = i;
                }
            }
            if (best > c.width / 2.0) {
                return false;
            }
            return !c.dashed || std::fmod(along[closest], period) < period / 2.0;
        };
        Platform::Draw::WindowTarget target;
        target.resize(kSize, kSize);
        target.beginDraw();
        target.fillRectangle(RectF{0, 0, kSize, kSize}, SolidColorBrush(Color{0, 0, 0, 1}));
        target.drawEllipse(c.centre, c.rx, c.ry, SolidColorBrush(Color{1, 0, 0, 1}), c.width,
                           c.dashed ? &dots : nullptr);
        ASSERT_EQ(target.endDraw(), 0);
        const ShapeCompare compared = shapeCompare(target, kSize, kSize, inside);
        EXPECT_GT(compared.covered, 10) << c.name;
        // Dash ends fall within a pixel's width of the reference's: along the outline both
        // flatten the curve, and a pixel straddling a dash end may differ by half.
        EXPECT_LE(compared.worst, c.dashed ? 160 : 40) << c.name;
        EXPECT_LT(compared.mean, c.dashed ? 4.0 : 1.0) << c.name;
    }
}

// The ring stroke: round caps and round joins cover every point within half the width of the
// path, so a polyline's stroke is the union of discs along it. Flat caps and miter joins differ.
TEST(Surface, RoundCapsAndJoinsAgainstACpuReference)
{
    const Platform::Draw::StrokeStyle round(
        Platform::Draw::StrokeStyleProperties{Platform::Draw::CapStyle::Round, Platform::Draw::CapStyle::Round,
                                              Platform::Draw::CapStyle::Round, Platform::Draw::LineJoin::Round, 1.0f,
                                              Platform::Draw::DashStyle::Solid, 0.0f},
        {});
    struct Case {
        const char* name;
        std::vector<PointF> points;
        bool closed;
        float width;
    };
    std::vector<PointF> ring;
    for (int k = 0; k < 32; ++k) {
        const double angle = std::numbers::pi * k / 16.0;
        ring.push_back({static_cast<float>(70.5 + 60.0 * std::cos(angle)), static_cast<float>(70.5 + 60.0 * std::sin(angle))});
    }
    const std::vector<Case> cases = {
        {"an open wedge", {{20.0f, 60.0f}, {50.3f, 15.0f}, {80.0f, 60.0f}}, false, 6.0f},
        {"a sharp open turn", {{20.0f, 20.0f}, {120.0f, 30.0f}, {20.0f, 40.0f}}, false, 6.0f},
        {"the 32-segment ring", ring, true, 6.0f},
    };
    constexpr int kSize = 140;
    for (const Case& c : cases) {
        std::vector<PointF> path = c.points;
        if (c.closed) {
            path.push_back(path.front());
        }
        const auto inside = [&](double x, double y) {
            for (std::size_t i = 1; i < path.size(); ++i) {
                if (segmentDistance(x, y, path[i - 1], path[i]) <= c.width / 2.0) {
                    return true;
                }
            }
            return false;
        };
        for (const bool rounded : {true, false}) {
            Platform::Draw::PathGeometry geometry;
            geometry.beginFigure(c.points.front());
            for (std::size_t i = 1; i < c.points.size(); ++i) {
                geometry.addLine(c.points[i]);
            }
            geometry.endFigure(c.closed);
            Platform::Draw::WindowTarget target;
            target.resize(kSize, kSize);
            target.beginDraw();
            target.fillRectangle(RectF{0, 0, kSize, kSize}, SolidColorBrush(Color{0, 0, 0, 1}));
            target.drawGeometry(geometry, SolidColorBrush(Color{1, 0, 0, 1}), c.width, rounded ? &round : nullptr);
            ASSERT_EQ(target.endDraw(), 0);
            const ShapeCompare compared = shapeCompare(target, kSize, kSize, inside);
            if (rounded) {
                // On the ring the toolkit's stroker strays by up to half a pixel at a few joints.
                EXPECT_LE(compared.worst, c.closed ? 130 : 50) << c.name;
                EXPECT_LT(compared.mean, 0.5) << c.name;
            } else if (!c.closed) {
                // Flat caps stop at the ends, a miter juts out past the joint's disc.
                EXPECT_GT(compared.worst, 120) << c.name << " flat and mitred";
            }
        }
    }
}

// Whether the segment passes through the pixel (x, y), by clipping it to the pixel's square.
bool segmentMeetsBox(PointF a, PointF b, int x, int y)
{
    double low = 0.0;
    double high = 1.0;
    const double start[2] = {a.x, a.y};
    const double delta[2] = {b.x - a.x, b.y - a.y};
    const double box[2] = {static_cast<double>(x), static_cast<double>(y)};
    for (int axis = 0; axis < 2; ++axis) {
        if (delta[axis] == 0.0) {
            if (start[axis] < box[axis] || start[axis] > box[axis] + 1.0) {
                return false;
            }
            continue;
        }
        double t0 = (box[axis] - start[axis]) / delta[axis];
        double t1 = (box[axis] + 1.0 - start[axis]) / delta[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        low = std::max(low, t0);
        high = std::min(high, t1);
    }
    return low <= high;
}

// Winding number of the closed polygon about (x, y).
int windingAbout(const std::vector<PointF>& polygon, double x, double y)
{
    int winding = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const PointF a = polygon[i];
        const PointF b = polygon[(i + 1) % polygon.size()];
        const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y && b.y > y && side > 0) {
            ++winding;
        } else if (a.y > y && b.y <= y && side < 0) {
            --winding;
        }
    }
    return winding;
}

// Figures taller than the target, off the pixel grid and crossing themselves: filled and
// stroked, each row of pixels covered as the figure covers it, with no seams between rows.
TEST(Surface, TallFiguresAgainstACpuReference)
{
    using Polygon = std::vector<PointF>;
    const Polygon star = {{48.3f, 6.4f}, {84.3f, 150.4f}, {4.3f, 54.4f}, {92.3f, 54.4f}, {12.3f, 150.4f}};
    const Polygon sliver = {{20.3f, -10.0f}, {27.9f, -10.0f}, {31.2f, 175.0f}, {23.4f, 175.0f}};
    struct Case {
        const char* name;
        std::vector<Polygon> reference;
        bool winding;
        float strokeWidth;  // 0: filled
    };
    const std::vector<Case> cases = {
        {"star, alternate", {star}, false, 0.0f},
        {"star, winding", {star}, true, 0.0f},
        {"sliver past both ends", {sliver}, true, 0.0f},
        {"star and sliver in one geometry", {star, sliver}, false, 0.0f},
        // The rectangle (10.5, 8.25)-(60.5, 150.75) stroked 3 wide with miter corners.
        {"stroked rectangle",
         {{{9.0f, 6.75f}, {62.0f, 6.75f}, {62.0f, 152.25f}, {9.0f, 152.25f}},
          {{12.0f, 9.75f}, {59.0f, 9.75f}, {59.0f, 149.25f}, {12.0f, 149.25f}}},
         false,
         3.0f},
    };
    constexpr int kWidth = 100;
    constexpr int kHeight = 160;
    for (const Case& c : cases) {
        const auto inside = [&](double x, double y) {
            int winding = 0;
            for (const Polygon& polygon : c.reference) {
                winding += windingAbout(polygon, x, y);
            }
            return c.winding ? winding != 0 : winding % 2 != 0;
        };
        Platform::Draw::WindowTarget target;
        target.resize(kWidth, kHeight);
        target.beginDraw();
        target.fillRectangle(RectF{0, 0, kWidth, kHeight}, SolidColorBrush(Color{0, 0, 0, 1}));
        const SolidColorBrush red(Color{1, 0, 0, 1});
        if (c.strokeWidth > 0.0f) {
            target.drawRectangle(RectF{10.5f, 8.25f, 60.5f, 150.75f}, red, c.strokeWidth, nullptr);
        } else {
            Platform::Draw::PathGeometry geometry;
            geometry.setFillMode(c.winding ? Platform::Draw::FillMode::Winding : Platform::Draw::FillMode::Alternate);
            for (const Polygon& polygon : c.reference) {
                geometry.beginFigure(polygon.front());
                for (std::size_t i = 1; i < polygon.size(); ++i) {
                    geometry.addLine(polygon[i]);
                }
                geometry.endFigure(true);
            }
            target.fillGeometry(geometry, red);
        }
        ASSERT_EQ(target.endDraw(), 0);
        // Where two edges share a pixel, the rasterizer adds up their areas before the fill rule
        // instead of measuring the region: those pixels are its own.
        const auto edgesThrough = [&](int x, int y) {
            int count = 0;
            for (const Polygon& polygon : c.reference) {
                for (std::size_t i = 0; i < polygon.size(); ++i) {
                    count += segmentMeetsBox(polygon[i], polygon[(i + 1) % polygon.size()], x, y) ? 1 : 0;
                }
            }
            return count;
        };
        const auto shared = [&](int x, int y) { return edgesThrough(x, y) >= 2; };
        const ShapeCompare compared = shapeCompare(target, kWidth, kHeight, inside, shared);
        EXPECT_GT(compared.covered, 500) << c.name;
        EXPECT_LE(compared.worst, 40) << c.name;
        EXPECT_LT(compared.mean, 0.5) << c.name;
    }
}

// Pictures drawn into a 32 x 32 button with linear sampling: each pixel the bilinear blend of
// the four source pixels about its centre, whether the picture keeps its size or is enlarged.
TEST(Surface, PicturesSampleLinearlyIntoAButton)
{
    struct Case {
        const char* name;
        int size;
        RectF box;
    };
    const std::vector<Case> cases = {
        {"32 x 32 onto whole pixels", 32, {4, 4, 36, 36}},
        {"16 x 16 enlarged", 16, {4, 4, 36, 36}},
    };
    for (const Case& c : cases) {
        auto picture = std::make_unique<Platform::Draw::Bitmap>(c.size, c.size);
        const auto source = [&c](int x, int y) {
            x = std::clamp(x, 0, c.size - 1);
            y = std::clamp(y, 0, c.size - 1);
            return std::array<int, 3>{(x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, ((x ^ y) * 29) % 256};
        };
        for (int y = 0; y < c.size; ++y) {
            for (int x = 0; x < c.size; ++x) {
                const auto rgb = source(x, y);
                reinterpret_cast<std::uint32_t*>(picture->impl().image.scanLine(y))[x] =
                    0xff000000u | std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | std::uint32_t(rgb[2]);
            }
        }
        Platform::Draw::WindowTarget target;
        target.resize(40, 40);
        target.beginDraw();
        target.fillRectangle(RectF{0, 0, 40, 40}, SolidColorBrush(Color{0, 0, 0, 1}));
        target.drawBitmap(*picture, c.box, 1.0f, Platform::Draw::Interpolation::Linear);
        ASSERT_EQ(target.endDraw(), 0);
        const double scale = c.size / (c.box.right - c.box.left);
        int worst = 0;
        // Inside the box, away from its edge pixels, whose coverage blends the background in.
        for (int y = static_cast<int>(c.box.top) + 1; y < static_cast<int>(c.box.bottom) - 1; ++y) {
            for (int x = static_cast<int>(c.box.left) + 1; x < static_cast<int>(c.box.right) - 1; ++x) {
                const double u = (x + 0.5 - c.box.left) * scale - 0.5;
                const double v = (y + 0.5 - c.box.top) * scale - 0.5;
                const int u0 = static_cast<int>(std::floor(u));
                const int v0 = static_cast<int>(std::floor(v));
                const double fu = u - u0;
                const double fv = v - v0;
                const std::uint32_t shown = target.getPixel(x, y);
                for (int channel = 0; channel < 3; ++channel) {
                    const auto at = [&](int sx, int sy) { return source(sx, sy)[static_cast<std::size_t>(channel)]; };
                    const double expected = (at(u0, v0) * (1 - fu) + at(u0 + 1, v0) * fu) * (1 - fv) +
                                            (at(u0, v0 + 1) * (1 - fu) + at(u0 + 1, v0 + 1) * fu) * fv;
                    const int value = static_cast<int>((shown >> (16 - 8 * channel)) & 0xff);
                    worst = std::max(worst, static_cast<int>(std::abs(value - expected) + 0.5));
                }
            }
        }
        EXPECT_LE(worst, 3) << c.name;
    }
}

}  // namespace
