#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Edit {

class Object;
class UpdateSection;

// Layer, frame range, name and section points of an object.
class ObjectUndoUpdate {
public:
    // The section list is taken only when the object has points; otherwise the part keeps what it had.
    void store(const Object& object);
    void restore(const std::shared_ptr<Object>& object, UpdateSection& section) const;
    // Keeps the section lists only when the same number of points moved; the
    // section record of the same group restores points that came or went.
    static bool commit(ObjectUndoUpdate& before, ObjectUndoUpdate& after);

    std::int32_t layer = -1;
    std::int32_t start = 0;
    std::int32_t end = 0;
    // Null for the empty name, the usual case: a step of many moved objects stays small.
    std::unique_ptr<std::wstring> name;
    std::unique_ptr<std::vector<std::int32_t>> sectionOffsets;
};

}  // namespace Edit
