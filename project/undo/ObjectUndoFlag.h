#pragma once

#include <memory>

namespace Edit {

class Object;
class UpdateSection;

// An object's clipping, camera and group-control switches.
class ObjectUndoFlag {
public:
    void store(const Object& object);
    void restore(const std::shared_ptr<Object>& object, UpdateSection& section) const;
    static bool commit(const ObjectUndoFlag& before, const ObjectUndoFlag& after);

    bool clipping = false;
    bool camera = false;
    bool groupControl = false;
};

}  // namespace Edit
