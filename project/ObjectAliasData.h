#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "project/SelectionRange.h"

namespace Edit {

class LayerObjectManager;
class Object;
class UpdateSection;

// Detached copies of objects (in no scene) that copy, paste, duplicate and
// multi-object aliases place several at once.
class ObjectAliasData {
public:
    // Appends a deep copy.
    void pushObject(const Object& object);
    void clear();
    bool empty() const { return objects.empty(); }

    // True when the buffer fits at the offsets; otherwise moves the frame offset on.
    bool canPasteAt(std::int32_t layerOffset, std::int32_t& frameOffset) const;
    bool canPasteAt(const LayerObjectManager& layers, std::int32_t layerOffset, std::int32_t& frameOffset) const;
    // True when the buffer fits at its own frames; otherwise raises the layer offset by one.
    bool findFreeLayerOffset(std::int32_t& layerOffset) const;
    bool findFreeLayerOffset(const LayerObjectManager& layers, std::int32_t& layerOffset) const;
    // Pastes into the current scene inside its own edit transaction.
    void paste(std::int32_t layerOffset, std::int32_t frameOffset);
    // Returns the first new object. Raises before anything is placed when an
    // object would leave the model's layers or frames.
    std::shared_ptr<Object> pasteInto(UpdateSection& section, std::int32_t layerOffset, std::int32_t frameOffset,
                                      bool setFocus);

    std::vector<std::shared_ptr<Object>> objects;
    SelectionRange range;
};

}  // namespace Edit
