#pragma once

namespace Platform::Draw {

// Straight (not premultiplied) colour, each channel 0.0 to 1.0.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

// Edges, right and bottom exclusive.
struct RectF {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// MultiSampleLinear: linear when enlarging; a shrink averages every source pixel it covers,
// made once per bitmap and target size.
enum class Interpolation { NearestNeighbor = 0, Linear = 1, MultiSampleLinear = 2 };

}  // namespace Platform::Draw
