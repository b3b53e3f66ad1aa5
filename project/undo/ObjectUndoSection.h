/*
 * Holds one copy of an object's section offsets, so an undo record can keep the lists from before
 * and after an edit.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Edit {

class Object;
class UpdateSection;

// An object's section points.
class ObjectUndoSection {
public:
    void store(const Object& object);
    void restore(const std::shared_ptr<Object>& object, UpdateSection& section) const;
    static bool commit(const ObjectUndoSection& before, const ObjectUndoSection& after);

    std::vector<std::int32_t> sectionOffsets;
};

}  // namespace Edit
