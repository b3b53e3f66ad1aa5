#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

namespace Edit {

class LayerObjectManager;
class Object;

// An object group. Members hold the group alive through their `group`
// reference; the group does not hold its members, and a member leaves the set
// when it is destroyed, so the set never names a released object.
class Group {
public:
    Group() = default;
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // The members still filed in the scene; order carries no meaning.
    std::vector<std::shared_ptr<Object>> getObjects(const LayerObjectManager& layers) const;
    bool hasMember(const Object& object) const;

    std::unordered_set<Object*> members;
};

}  // namespace Edit
