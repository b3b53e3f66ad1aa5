/*
 * Stores outlines as lists of drawing commands and replays them into platform geometry at a chosen
 * position and size. Building appends commands in the outline's own coordinates;
 * createPathGeometry derives scale and offset from the bounds and applies the commands in the
 * order they were added. That order matters: a figure opens with a move and ends with a close, and
 * a quadratic curve starts from the point the sink has reached.
 */
#include "media/resource/PathData.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace Resource {

namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Places the corners on the unit circle, clockwise from the top with y pointing down. For three
// corners, k = 1 gives 120 degrees and the point (0.866, 0.5). The bounds are those of the circle,
// so a triangle does not reach the bottom of its box. The angle passed is half the corner's
// interior angle: a mitred stroke reaches half its width divided by that sine past the corner,
// which is the inset drawFigure applies on each side.
void polygon(PathData& outline, int corners, double lineFactorDegrees)
{
    outline.boundsLeft = -1.0f;
    outline.boundsTop = -1.0f;
    outline.boundsWidth = 2.0f;
    outline.boundsHeight = 2.0f;
    outline.lineFactor = static_cast<float>(std::sin(radians(lineFactorDegrees)));
    outline.moveTo(0.0f, -1.0f);
    for (int k = 1; k < corners; ++k) {
        const double a = radians(k * 360.0 / corners);
        outline.lineTo(static_cast<float>(std::sin(a)), static_cast<float>(-std::cos(a)));
    }
    outline.closePath();
}

void star(PathData& outline)
{
    outline.boundsLeft = -1.0f;
    outline.boundsTop = -1.0f;
    outline.boundsWidth = 2.0f;
    outline.boundsHeight = 2.0f;
    outline.lineFactor = static_cast<float>(std::sin(radians(18.0)));
    // This radius, about 0.382, puts the inner corners on the straight lines between the tips. The
    // first lies at (0.225, -0.309), level with the tip at 72 degrees.
    const double r = static_cast<float>(std::cos(radians(72.0)) / std::cos(radians(36.0)));
    for (int k = 0; k < 5; ++k) {
        const double theta = k * 72.0;
        if (k == 0) {
            outline.moveTo(0.0f, -1.0f);
        } else {
            outline.lineTo(static_cast<float>(std::sin(radians(theta))), static_cast<float>(-std::cos(radians(theta))));
        }
        // The negated sine and the 216 degrees together point 36 degrees past the tip, halfway to
        // the next one.
        outline.lineTo(static_cast<float>(-r * std::sin(radians(theta + 216.0))),
                       static_cast<float>(r * std::cos(radians(theta + 216.0))));
    }
    outline.closePath();
}

}  // namespace

Platform::Draw::PointF PathTransform::map(float x, float y) const
{
    return {static_cast<float>(static_cast<double>(x) * scaleX + offsetX),
            static_cast<float>(static_cast<double>(y) * scaleY + offsetY)};
}

PathCommand::~PathCommand() = default;

void PathCommandMoveTo::apply(PathTransform& transform) const
{
    transform.sink->beginFigure(transform.map(x, y));
}

void PathCommandLineTo::apply(PathTransform& transform) const
{
    transform.sink->addLine(transform.map(x, y));
}

void PathCommandArcTo::apply(PathTransform& transform) const
{
    // Radii are lengths, so they take the scale but not the offset. The rotation passes through
    // unchanged; the outlines built here all use 0.
    transform.sink->addArc(transform.map(x, y), static_cast<float>(radiusX * transform.scaleX),
                           static_cast<float>(radiusY * transform.scaleY), rotation, clockwise != 0, large != 0);
}

void PathCommandBezier2To::apply(PathTransform& transform) const
{
    // The quadratic as its exact cubic.
    Platform::Draw::PathGeometry& sink = *transform.sink;
    // The sink's current point is already mapped, so control and end are mapped before they are
    // combined with it. Each cubic control lies two thirds of the way from its end to the
    // quadratic control: 0, 3, 6 gives controls 2 and 4.
    const Platform::Draw::PointF start = sink.getCurrentPoint();
    const Platform::Draw::PointF control = transform.map(controlX, controlY);
    const Platform::Draw::PointF end = transform.map(x, y);
    const Platform::Draw::PointF c1{start.x + 2.0f / 3.0f * (control.x - start.x),
                                    start.y + 2.0f / 3.0f * (control.y - start.y)};
    const Platform::Draw::PointF c2{end.x + 2.0f / 3.0f * (control.x - end.x),
                                    end.y + 2.0f / 3.0f * (control.y - end.y)};
    sink.addBezier(c1, c2, end);
}

void PathCommandClosePath::apply(PathTransform& transform) const
{
    transform.sink->endFigure(true);
}

void PathData::moveTo(float x, float y)
{
    commands.push_back(std::make_unique<PathCommandMoveTo>(x, y));
}

void PathData::lineTo(float x, float y)
{
    commands.push_back(std::make_unique<PathCommandLineTo>(x, y));
}

void PathData::arcTo(float radiusX, float radiusY, float rotation, bool large, float x, float y)
{
    commands.push_back(std::make_unique<PathCommandArcTo>(x, y, radiusX, radiusY, rotation, large ? 1 : 0, 1));
}

void PathData::bezier2To(float controlX, float controlY, float x, float y)
{
    // The command takes the end point first, while this method takes the control point first.
    commands.push_back(std::make_unique<PathCommandBezier2To>(x, y, controlX, controlY));
}

void PathData::closePath()
{
    commands.push_back(std::make_unique<PathCommandClosePath>());
}

std::shared_ptr<Platform::Draw::PathGeometry> PathData::createPathGeometry(const PathData& outline, float x, float y,
                                                                           float width, float height)
{
    auto geometry = std::make_shared<Platform::Draw::PathGeometry>();
    PathTransform transform;
    transform.sink = geometry.get();
    const double w = width;
    const double h = height;
    // Bounds must have a non-zero width and height. With bounds from -1 to 1 drawn at x = 10 with
    // width 100, the scale is 50 and the offset 60, so -1 maps to 10 and 1 to 110.
    transform.scaleX = w / outline.boundsWidth;
    transform.scaleY = h / outline.boundsHeight;
    transform.offsetX = x - outline.boundsLeft * w / outline.boundsWidth;
    transform.offsetY = y - outline.boundsTop * h / outline.boundsHeight;
    for (const auto& command : outline.commands) {
        command->apply(transform);
    }
    return geometry;
}

void buildFigureOutlines(std::array<PathData, 8>& outlines)
{
    // Commands are appended, so the outlines must be empty on entry or each shape would be drawn
    // twice. Circle, square and diamond keep the default bounds of 0 to 1.
    PathData& circle = outlines[0];
    circle.lineFactor = 1.0f;
    circle.moveTo(1.0f, 0.5f);
    // Two half circles are used because an arc that ends where it starts does not determine a
    // circle. The first runs along the bottom to the left, the second over the top and back.
    circle.arcTo(0.5f, 0.5f, 0.0f, true, 0.0f, 0.5f);
    circle.arcTo(0.5f, 0.5f, 0.0f, true, 1.0f, 0.5f);
    circle.closePath();

    PathData& square = outlines[1];
    square.lineFactor = 1.0f;
    square.moveTo(0.0f, 0.0f);
    square.lineTo(1.0f, 0.0f);
    square.lineTo(1.0f, 1.0f);
    square.lineTo(0.0f, 1.0f);
    square.closePath();

    polygon(outlines[2], 3, 30.0);
    polygon(outlines[3], 5, 54.0);
    polygon(outlines[4], 6, 60.0);
    star(outlines[5]);

    PathData& heart = outlines[6];
    // The box starts at 0.09 and ends near 0.91, a little outside the end points, which run from
    // 0.1 to 0.9.
    heart.boundsLeft = 0.09f;
    heart.boundsTop = 0.09f;
    // One step above the float nearest 0.82.
    heart.boundsWidth = std::bit_cast<float>(0x3F51EB86u);
    heart.boundsHeight = std::bit_cast<float>(0x3F51EB86u);
    heart.lineFactor = 0.6666f;
    heart.moveTo(0.1f, 0.35f);
    heart.arcTo(0.2f, 0.2f, 0.0f, false, 0.5f, 0.3f);
    heart.arcTo(0.2f, 0.2f, 0.0f, false, 0.9f, 0.35f);
    // The two curves meet in the lower tip at (0.5, 0.9), and the second returns to the starting
    // point.
    heart.bezier2To(0.9f, 0.5f, 0.5f, 0.9f);
    heart.bezier2To(0.1f, 0.5f, 0.1f, 0.35f);
    heart.closePath();

    PathData& diamond = outlines[7];
    diamond.lineFactor = 1.0f;
    // The corners are the midpoints of the box's sides, so the shape touches all four.
    diamond.moveTo(0.5f, 0.0f);
    diamond.lineTo(1.0f, 0.5f);
    diamond.lineTo(0.5f, 1.0f);
    diamond.lineTo(0.0f, 0.5f);
    diamond.closePath();
}

}  // namespace Resource
