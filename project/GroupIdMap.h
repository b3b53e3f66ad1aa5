#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Edit {

class Group;

// Group numbers for one whole file read or write, so that they are unique
// across all scenes of the file.
class GroupIdMap {
public:
    // Writing: the group's number, the next one from 1 up the first time.
    std::int32_t getNumber(const Group& group);
    // Reading: the group of a number, a new one the first time.
    std::shared_ptr<Group> getGroup(std::int32_t number);

private:
    std::unordered_map<const Group*, std::int32_t> numbers;
    std::int32_t nextNumber = 1;
    std::unordered_map<std::int32_t, std::shared_ptr<Group>> groups;
};

}  // namespace Edit
