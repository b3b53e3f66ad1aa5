#include "panel/preview/XyGridLines.h"

#include "project/SceneView.h"
#include "render/AnchorList.h"

namespace Component {

namespace {

constexpr std::int32_t kGridLineKind = 14;
constexpr std::uint32_t kGridLineFlags = 0x4000000;
constexpr std::int32_t kGridMinimum = 8;

// A line between two points of normalised device coordinates (y up).
void gridAddLine(Anchor::AnchorList& list, float x0, float y0, float x1, float y1)
{
    Anchor::AnchorItem item;
    item.kind = kGridLineKind;
    item.flags = kGridLineFlags;
    item.line = {{x0, y0, 0.0f, 1.0f}, {x1, y1, 0.0f, 1.0f}};
    item.screen = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.0f, 1.0f};
    item.snapPoints = {{x0, y0}, {x1, y1}};
    list.add(std::move(item));
}

// The lines k * spacing from the centre for every k while they stay inside the half size; the
// centre line once.
template <class AddLine>
void gridAddSpaced(std::int32_t spacing, std::int32_t size, AddLine addLine)
{
    if (spacing < kGridMinimum || size <= 0) {
        return;
    }
    const double half = size / 2.0;
    // k * spacing / half <= 1, exactly in integers.
    for (std::int64_t k = 0; 2 * k * spacing <= size; ++k) {
        const auto at = static_cast<float>(static_cast<double>(k * spacing) / half);
        addLine(at);
        if (k > 0) {
            addLine(-at);
        }
    }
}

// A guide's place in normalised coordinates; false when it lies outside the frame.
bool gridGuidePlace(std::int32_t position, std::int32_t size, float& at)
{
    if (size <= 0) {
        return false;
    }
    const double half = size / 2.0;
    const double place = position >= 0 ? position / half - 1.0 : position / half + 1.0;
    if (place < -1.0 || place > 1.0) {
        return false;
    }
    at = static_cast<float>(place);
    return true;
}

}  // namespace

XyGrid XyGrid::of(const Edit::SceneView& view)
{
    XyGrid grid;
    grid.width = view.gridWidth;
    grid.height = view.gridHeight;
    grid.guidesX = view.gridX;
    grid.guidesY = view.gridY;
    return grid;
}

void addXyGridLines(Anchor::AnchorList& list, const XyGrid& grid, std::int32_t frameWidth, std::int32_t frameHeight)
{
    gridAddSpaced(grid.width, frameWidth, [&list](float x) { gridAddLine(list, x, -1.0f, x, 1.0f); });
    gridAddSpaced(grid.height, frameHeight, [&list](float y) { gridAddLine(list, 1.0f, y, -1.0f, y); });
    float at = 0.0f;
    for (const std::int32_t position : grid.guidesX) {
        if (gridGuidePlace(position, frameWidth, at)) {
            gridAddLine(list, at, -1.0f, at, 1.0f);
        }
    }
    // Guide rows count from the top, where y is 1.
    for (const std::int32_t position : grid.guidesY) {
        if (gridGuidePlace(position, frameHeight, at)) {
            gridAddLine(list, 1.0f, -at, -1.0f, -at);
        }
    }
}

}  // namespace Component
