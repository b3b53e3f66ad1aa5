#pragma once

#include "platform/draw/DrawTypes.h"

namespace Platform::Draw {

// A paint source; drawing operations take it by reference and read it at the call.
class Brush {
public:
    virtual ~Brush();

protected:
    Brush() = default;
};

class SolidColorBrush final : public Brush {
public:
    explicit SolidColorBrush(const Color& color);
    const Color& getColor() const { return color_; }
    void setColor(const Color& color) { color_ = color; }

private:
    Color color_;
};

// Two stops at 0.0 and 1.0, clamped outside, interpolated in the colours' own (gamma) space.
class LinearGradientBrush final : public Brush {
public:
    LinearGradientBrush(const Color& color0, const Color& color1);
    const Color& getColor0() const { return color0_; }
    const Color& getColor1() const { return color1_; }
    void setStartPoint(const PointF& point) { start_ = point; }
    void setEndPoint(const PointF& point) { end_ = point; }
    const PointF& getStartPoint() const { return start_; }
    const PointF& getEndPoint() const { return end_; }

private:
    Color color0_;
    Color color1_;
    PointF start_;
    PointF end_;
};

}  // namespace Platform::Draw
