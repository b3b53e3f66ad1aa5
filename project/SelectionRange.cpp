/*
 * Computes in one pass the smallest box of layers and frames around a list of objects, and the
 * same frame extent for each layer.
 */
#include "project/SelectionRange.h"

#include <algorithm>

#include "project/Object.h"

namespace Edit {

void SelectionRange::calculate(const std::vector<std::shared_ptr<Object>>& objects)
{
    // The extent becomes zero, but layerRanges keeps its entries.
    if (objects.empty()) {
        minLayer = maxLayer = startFrame = endFrame = 0;
        return;
    }
    minLayer = maxLayer = objects.front()->layer;
    startFrame = objects.front()->frame.start;
    endFrame = objects.front()->frame.end;
    for (const auto& object : objects) {
        const std::int32_t start = object->frame.start;
        const std::int32_t end = object->frame.end;
        minLayer = std::min(minLayer, object->layer);
        maxLayer = std::max(maxLayer, object->layer);
        startFrame = std::min(startFrame, start);
        endFrame = std::max(endFrame, end);
        // The first object on a layer creates its range, later ones stretch it: 10–20 and then
        // 5–15 give {5, 20}.
        auto [range, added] = layerRanges.try_emplace(object->layer, start, end);
        if (!added) {
            range->second.first = std::min(range->second.first, start);
            range->second.second = std::max(range->second.second, end);
        }
    }
}

}  // namespace Edit
