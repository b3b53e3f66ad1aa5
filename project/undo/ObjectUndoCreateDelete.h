#pragma once

#include <cstdint>
#include <memory>

namespace Edit {

class Object;
class UpdateSection;

// Whether an object is in its scene: its layer, −1 while it is not.
class ObjectUndoCreateDelete {
public:
    void store(const Object& object);
    // −1 takes the object out at the next filing; any other layer files it there again.
    void restore(const std::shared_ptr<Object>& object, UpdateSection& section) const;
    static bool commit(const ObjectUndoCreateDelete& before, const ObjectUndoCreateDelete& after);

    std::int32_t layer = -1;
};

}  // namespace Edit
