#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Edit {

struct Layer;
class UpdateSection;

// A layer's settings.
class LayerUndoUpdate {
public:
    void store(const Layer& layer);
    void restore(const std::shared_ptr<Layer>& layer, UpdateSection& section) const;
    // A NaN volume or balance always counts as a change.
    static bool commit(const LayerUndoUpdate& before, const LayerUndoUpdate& after);

    std::int32_t x = 0;
    std::int32_t y = 0;
    float volume = 0.0f;
    float balance = 0.0f;
    bool hide = false;
    bool lock = false;
    std::wstring name;
};

}  // namespace Edit
