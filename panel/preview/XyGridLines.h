#pragma once

#include <cstdint>
#include <vector>

namespace Edit {
struct SceneView;
}

namespace Anchor {
class AnchorList;
}

namespace Component {

// The scene's XY grid as the edit preview draws it: taken on the interface thread when a
// frame is asked for, read by the render worker when the frame arrives.
struct XyGrid {
    static XyGrid of(const Edit::SceneView& view);

    // Spacing in frame pixels; below 8 no lines on that axis.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Guide positions in frame pixels: from the left (top) edge, or from the right (bottom)
    // edge when negative.
    std::vector<std::int32_t> guidesX;
    std::vector<std::int32_t> guidesY;
};

// Appends the grid and guide lines of a frame of width x height pixels as display-only grid
// line handles (kind 14) that also offer their ends to snapping.
void addXyGridLines(Anchor::AnchorList& list, const XyGrid& grid, std::int32_t frameWidth, std::int32_t frameHeight);

}  // namespace Component
