#pragma once

#include <cstdint>
#include <vector>

namespace Edit {
class LayerObjectManager;
struct SelectionRange;
}  // namespace Edit

namespace Component::Timeline {

// The selected objects of one layer as they stood at the press, as one block from the lowest
// start to the highest end: an unselected object between two of them always collides.
struct MoveBlock {
    std::int32_t layer;
    std::int32_t start;
    std::int32_t end;
};

// A move of the selection: the blocks at the press, the offsets applied since, and the view.
struct MoveRequest {
    std::vector<MoveBlock> blocks;
    // The lowest start and the highest end of all blocks at the press.
    std::int32_t lowestStart = 0;
    std::int32_t highestEnd = 0;
    std::int32_t layerOffset = 0;
    std::int32_t frameOffset = 0;
    std::int32_t firstVisibleFrame = 0;
    std::int32_t visibleFrameCount = 0;
};

// The blocks and their extent from the selection summary taken at the press; the offsets and the
// view are the caller's.
MoveRequest makeMoveRequest(const Edit::SelectionRange& summary);

struct MoveStep {
    std::int32_t layers = 0;
    std::int32_t frames = 0;
};

// Whether the blocks, moved by the offsets from the press, overlap no unselected object. A layer
// outside the scene's list is empty; locks are not consulted.
bool isPlacementFree(const Edit::LayerObjectManager& layers, const std::vector<MoveBlock>& blocks,
                     std::int32_t layerOffset, std::int32_t frameOffset);

// The step to apply instead of the wanted one. Left of the wanted frames each collision puts the
// colliding block just before its obstacle, right of them just after it, until a free place or
// the search's bound (frame 0 or the first visible frame on the left, the end of the visible
// frames on the right); the nearer side wins, a tie goes right. When neither side has room the
// layer step moves one layer toward 0 and the search begins again; without a layer step nothing
// moves.
MoveStep findFreeOffset(const Edit::LayerObjectManager& layers, const MoveRequest& request, MoveStep wanted);

}  // namespace Component::Timeline
