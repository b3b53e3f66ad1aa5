#pragma once

#include <memory>

namespace Edit {

class Group;
class Object;
class UpdateSection;

// The group an object belongs to, by identity.
class ObjectUndoGroup {
public:
    void store(const Object& object);
    void restore(const std::shared_ptr<Object>& object, UpdateSection& section) const;
    static bool commit(const ObjectUndoGroup& before, const ObjectUndoGroup& after);

    std::shared_ptr<Group> group;
};

}  // namespace Edit
