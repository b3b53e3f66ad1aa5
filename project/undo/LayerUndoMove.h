#pragma once

#include <cstdint>
#include <memory>

namespace Edit {

struct Layer;
class UpdateSection;

// A layer's position in its scene's table.
class LayerUndoMove {
public:
    void store(const Layer& layer);
    void restore(const std::shared_ptr<Layer>& layer, UpdateSection& section) const;
    static bool commit(const LayerUndoMove& before, const LayerUndoMove& after);

    std::int32_t index = 0;
};

}  // namespace Edit
