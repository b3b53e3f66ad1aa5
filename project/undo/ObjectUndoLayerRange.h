#pragma once

#include <cstdint>
#include <memory>

namespace Edit {

class Object;
class UpdateSection;

// The layer-range value of a control object's first effect.
class ObjectUndoLayerRange {
public:
    void store(const Object& object);
    void restore(const std::shared_ptr<Object>& object, UpdateSection& section) const;
    static bool commit(const ObjectUndoLayerRange& before, const ObjectUndoLayerRange& after);

    std::int32_t value = 0;
};

}  // namespace Edit
