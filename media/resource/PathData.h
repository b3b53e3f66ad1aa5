#pragma once

#include "platform/draw/PathGeometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Resource {

// Where the commands of one outline go: the open geometry and the mapping of the
// outline's coordinates, (x, y) -> (x * scaleX + offsetX, y * scaleY + offsetY).
struct PathTransform {
    Platform::Draw::PathGeometry* sink = nullptr;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;

    // Mapped in double and rounded to float.
    Platform::Draw::PointF map(float x, float y) const;
};

// One drawing step of an outline.
class PathCommand {
public:
    virtual ~PathCommand();
    virtual void apply(PathTransform& transform) const = 0;
};

class PathCommandMoveTo final : public PathCommand {
public:
    PathCommandMoveTo(float x_, float y_) : x(x_), y(y_) {}
    void apply(PathTransform& transform) const override;
    float x;
    float y;
};

class PathCommandLineTo final : public PathCommand {
public:
    PathCommandLineTo(float x_, float y_) : x(x_), y(y_) {}
    void apply(PathTransform& transform) const override;
    float x;
    float y;
};

class PathCommandArcTo final : public PathCommand {
public:
    PathCommandArcTo(float x_, float y_, float radiusX_, float radiusY_, float rotation_, std::uint8_t large_,
                     std::uint8_t clockwise_)
        : x(x_), y(y_), radiusX(radiusX_), radiusY(radiusY_), rotation(rotation_), large(large_), clockwise(clockwise_)
    {
    }
    void apply(PathTransform& transform) const override;
    float x;
    float y;
    float radiusX;
    float radiusY;
    float rotation;
    std::uint8_t large;
    std::uint8_t clockwise;
};

class PathCommandBezier2To final : public PathCommand {
public:
    PathCommandBezier2To(float x_, float y_, float controlX_, float controlY_)
        : x(x_), y(y_), controlX(controlX_), controlY(controlY_)
    {
    }
    void apply(PathTransform& transform) const override;
    float x;
    float y;
    float controlX;
    float controlY;
};

class PathCommandClosePath final : public PathCommand {
public:
    void apply(PathTransform& transform) const override;
};

// A resolution-independent outline in a box of its own coordinates.
class PathData {
public:
    float boundsLeft = 0.0f;
    float boundsTop = 0.0f;
    float boundsWidth = 1.0f;
    float boundsHeight = 1.0f;
    // The ratio that insets the outline by a stroke; 0: always filled.
    float lineFactor = 0.0f;
    std::vector<std::unique_ptr<PathCommand>> commands;

    void moveTo(float x, float y);
    void lineTo(float x, float y);
    // Always clockwise.
    void arcTo(float radiusX, float radiusY, float rotation, bool large, float x, float y);
    void bezier2To(float controlX, float controlY, float x, float y);
    void closePath();

    // The outline mapped so that its bounds cover (x, y, width, height).
    static std::shared_ptr<Platform::Draw::PathGeometry> createPathGeometry(const PathData& outline, float x, float y,
                                                                            float width, float height);
};

// The eight outlines of the resource service: circle, square, triangle, pentagon,
// hexagon, star, heart, diamond.
void buildFigureOutlines(std::array<PathData, 8>& outlines);

}  // namespace Resource
