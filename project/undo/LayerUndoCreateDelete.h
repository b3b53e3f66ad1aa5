#pragma once

#include <cstdint>
#include <memory>

namespace Edit {

struct Layer;
class UpdateSection;

// Whether a layer is in its scene's table: its index, −1 while it is not.
class LayerUndoCreateDelete {
public:
    void store(const Layer& layer);
    // −1 removes the layer at its current index; any other index inserts the same layer there.
    void restore(const std::shared_ptr<Layer>& layer, UpdateSection& section) const;
    static bool commit(const LayerUndoCreateDelete& before, const LayerUndoCreateDelete& after);

    std::int32_t index = -1;
};

}  // namespace Edit
