#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Edit {

class LayerObjectManager;
class Object;

// A scene's selected objects with the summary values commands consult.
class ObjectSelection {
public:
    using Predicate = std::function<bool(const Object&)>;

    // Skips an object already selected or on a locked layer.
    void addObject(const std::shared_ptr<Object>& object, const LayerObjectManager& layers);
    // Selects the object's whole group; false when the object is already selected.
    bool addObjectWithGroup(const std::shared_ptr<Object>& object, const LayerObjectManager& layers);
    // Leaves hasControlObject and maxLayer as they are.
    void removeObject(Object& object);
    // With nothing selected, asks the pending object while it is alive and in the scene.
    bool anyOf(const Predicate& predicate) const;

    std::vector<std::shared_ptr<Object>> objects;
    // The object last clicked, standing in for an empty selection. Held weakly:
    // once its last owner lets go it counts as none.
    std::weak_ptr<Object> pendingObject;
    bool hasControlObject = false;
    std::int32_t maxLayer = 0;
};

}  // namespace Edit
