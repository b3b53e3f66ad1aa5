#pragma once

#include <vector>

namespace Platform::Draw {

enum class CapStyle { Flat, Square, Round };
enum class LineJoin { Miter, Bevel, Round };
enum class DashStyle { Solid, Dash, Custom };

// How a stroke ends, joins and dashes. Dash lengths are in stroke widths; the
// miter limit is the ratio of the miter length to half the stroke width.
struct StrokeStyleProperties {
    CapStyle startCap = CapStyle::Flat;
    CapStyle endCap = CapStyle::Flat;
    CapStyle dashCap = CapStyle::Flat;
    LineJoin lineJoin = LineJoin::Miter;
    float miterLimit = 10.0f;
    DashStyle dashStyle = DashStyle::Solid;
    float dashOffset = 0.0f;
};

class StrokeStyle {
public:
    // Custom dashes are used only with DashStyle::Custom; Dash is {2, 2}.
    StrokeStyle(const StrokeStyleProperties& properties, std::vector<float> dashes);
    const StrokeStyleProperties& getProperties() const { return properties_; }
    // The dash lengths the style strokes with (empty: solid).
    const std::vector<float>& getDashes() const { return dashes_; }

private:
    StrokeStyleProperties properties_;
    std::vector<float> dashes_;
};

}  // namespace Platform::Draw
