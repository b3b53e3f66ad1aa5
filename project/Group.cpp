#include "project/Group.h"

#include "project/LayerObjectManager.h"
#include "project/Object.h"

namespace Edit {

std::vector<std::shared_ptr<Object>> Group::getObjects(const LayerObjectManager& layers) const
{
    std::vector<std::shared_ptr<Object>> result;
    for (Object* member : members) {
        if (member->layer == -1) {
            continue;
        }
        const std::int32_t start = member->frame.start;
        auto found = layers.getEntry(member->layer).findNearestObject(start, start);
        // A different object at that frame means the member is not filed there.
        if (found.get() == member) {
            result.push_back(std::move(found));
        }
    }
    return result;
}

bool Group::hasMember(const Object& object) const
{
    return members.count(const_cast<Object*>(&object)) != 0;
}

}  // namespace Edit
