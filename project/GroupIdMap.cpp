/*
 * Keys numbers by the group's address when writing and groups by their number when reading; the
 * two tables are independent of each other.
 */
#include "project/GroupIdMap.h"

#include "project/Group.h"

namespace Edit {

std::int32_t GroupIdMap::getNumber(const Group& group)
{
    auto [found, inserted] = numbers.try_emplace(&group, nextNumber);
    if (inserted) {
        ++nextNumber;
    }
    return found->second;
}

std::shared_ptr<Group> GroupIdMap::getGroup(std::int32_t number)
{
    auto& group = groups[number];
    if (!group) {
        group = std::make_shared<Group>();
    }
    return group;
}

}  // namespace Edit
