/*
 * Finds the nearest place where a dragged selection overlaps no unselected object. findFreeOffset
 * tries a layer offset by running searchLeft and searchRight from the wanted frame; both jump from
 * obstacle to obstacle using findCollision. Block positions stay those of the press, and the
 * searches work with total offsets from there; only the final result is turned back into a step
 * relative to the offset already applied. Frame ranges include both ends, which is why the jumps
 * add or subtract one. Positions are computed in 64 bits and narrowed for the list lookups.
 */
#include "panel/timeline/ObjectCollision.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/SelectionRange.h"

namespace Component::Timeline {

namespace {

enum class Side { Left, Right };

// A block and the unselected object it would overlap.
struct Collision {
    // Points into the caller's block vector, so the result must not outlive it.
    const MoveBlock* block;
    std::int64_t start;
    std::int64_t end;
};

// Saturates where a plain cast could wrap a far-off position back onto the timeline.
std::int32_t clampFrame(std::int64_t frame)
{
    return std::int32_t(std::clamp<std::int64_t>(frame, -Edit::LayerObjectManager::MaxFrame - 1,
                                                 std::int64_t(Edit::LayerObjectManager::MaxFrame) * 2));
}

// Searching from the left the leftmost obstacle of a block counts, from the right the
// rightmost: stepping past it clears every other obstacle of that block on the way. Obstacles
// are found through the layer's sorted list, never by walking the whole layer.
std::optional<Collision> findCollision(const Edit::LayerObjectManager& layers, const std::vector<MoveBlock>& blocks,
                                       std::int32_t layerOffset, std::int64_t frameOffset, Side side)
{
    // The first block that collides ends the search; the callers move the offset and test all
    // blocks again, so the remaining ones are not missed.
    for (const MoveBlock& block : blocks) {
        const std::int64_t target = std::int64_t(block.layer) + layerOffset;
        // A target layer outside the valid indexes counts as free and is never passed to getEntry.
        if (target < 0 || target > Edit::LayerObjectManager::MaxLayerIndex) {
            continue;
        }
        const auto& entry = layers.getEntry(std::int32_t(target));
        const auto& objects = entry.objects;
        const std::int32_t start = clampFrame(block.start + frameOffset);
        const std::int32_t end = clampFrame(block.end + frameOffset);
        if (side == Side::Left) {
            for (std::size_t i = entry.lowerBoundByEnd(start); i < objects.size() && objects[i]->frame.start <= end;
                 ++i) {
                if (!objects[i]->selected) {
                    return Collision{&block, objects[i]->frame.start, objects[i]->frame.end};
                }
            }
        } else {
            // The index stays one above the object being examined, so the unsigned counter can
            // stop at 0 without wrapping.
            for (std::size_t i = entry.upperBoundByStart(end); i > 0 && objects[i - 1]->frame.end >= start; --i) {
                if (!objects[i - 1]->selected) {
                    return Collision{&block, objects[i - 1]->frame.start, objects[i - 1]->frame.end};
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> searchLeft(const Edit::LayerObjectManager& layers, const MoveRequest& request,
                                       std::int32_t layerOffset, std::int64_t wanted)
{
    // Frame 0 for the lowest start, the first visible frame for the highest end.
    const std::int64_t bound = std::max(-std::int64_t(request.lowestStart),
                                        std::int64_t(request.firstVisibleFrame) - request.highestEnd);
    std::int64_t offset = wanted;
    while (offset >= bound) {
        const auto hit = findCollision(layers, request.blocks, layerOffset, offset, Side::Left);
        if (!hit) {
            return offset;
        }
        // A block at 10 to 20 that meets an obstacle at 15 to 30 gets offset 15 - 1 - 20 = -6 and
        // lands on 4 to 14. Each jump lowers the offset, so the loop ends at a free place or below
        // the bound.
        offset = hit->start - 1 - hit->block->end;
    }
    return std::nullopt;
}

std::optional<std::int64_t> searchRight(const Edit::LayerObjectManager& layers, const MoveRequest& request,
                                        std::int32_t layerOffset, std::int64_t wanted)
{
    // The lowest start may not pass the end of the visible frames.
    const std::int64_t bound =
        std::int64_t(request.firstVisibleFrame) + request.visibleFrameCount - request.lowestStart;
    // A wanted offset that would put the lowest start before frame 0 is raised first, so the
    // search to the right begins on the timeline.
    std::int64_t offset = std::max(wanted, -std::int64_t(request.lowestStart));
    while (offset < bound) {
        const auto hit = findCollision(layers, request.blocks, layerOffset, offset, Side::Right);
        if (!hit) {
            return offset;
        }
        // The same block at 10 to 20 and obstacle at 15 to 30 give 30 + 1 - 10 = 21, which puts
        // the block on 31 to 41.
        offset = hit->end + 1 - hit->block->start;
    }
    return std::nullopt;
}

}  // namespace

MoveRequest makeMoveRequest(const Edit::SelectionRange& summary)
{
    MoveRequest request;
    request.blocks.reserve(summary.layerRanges.size());
    for (const auto& [layer, range] : summary.layerRanges) {
        request.blocks.push_back({layer, range.first, range.second});
    }
    // Fixes the order in which findCollision visits the blocks, whatever order layerRanges yields.
    std::sort(request.blocks.begin(), request.blocks.end(),
              [](const MoveBlock& a, const MoveBlock& b) { return a.layer < b.layer; });
    request.lowestStart = summary.startFrame;
    request.highestEnd = summary.endFrame;
    return request;
}

bool isPlacementFree(const Edit::LayerObjectManager& layers, const std::vector<MoveBlock>& blocks,
                     std::int32_t layerOffset, std::int32_t frameOffset)
{
    // The side only affects which obstacle is reported, not whether there is one, so either would
    // do here.
    return !findCollision(layers, blocks, layerOffset, frameOffset, Side::Left);
}

// Each retry starts from the originally wanted frames, not from where the previous layer's search
// ended. A wanted step of 2 layers is tried as 2, 1 and 0, which bounds the loop.
MoveStep findFreeOffset(const Edit::LayerObjectManager& layers, const MoveRequest& request, MoveStep wanted)
{
    MoveStep step = wanted;
    while (true) {
        const std::int32_t layerOffset = request.layerOffset + step.layers;
        const std::int64_t target = std::int64_t(request.frameOffset) + wanted.frames;
        const auto left = searchLeft(layers, request, layerOffset, target);
        const auto right = searchRight(layers, request, layerOffset, target);
        std::optional<std::int64_t> chosen;
        if (right) {
            const bool leftNearer = left && std::llabs(*left - target) < std::llabs(*right - target);
            chosen = leftNearer ? left : right;
        } else {
            chosen = left;
        }
        if (chosen) {
            // The searches return an offset from the press. With frameOffset 5 and 3 more frames
            // wanted the target is 8; if 12 is chosen, the step is 7.
            step.frames = std::int32_t(*chosen - request.frameOffset);
            return step;
        }
        if (step.layers == 0) {
            return {};
        }
        step.layers += step.layers > 0 ? -1 : 1;
    }
}

}  // namespace Component::Timeline
