/*
 * Snapshots an object's group pointer and puts the object back into that group on restore.
 */
#include "project/undo/ObjectUndoGroup.h"

#include "project/Group.h"
#include "project/Object.h"

namespace Edit {

void ObjectUndoGroup::store(const Object& object)
{
    group = object.group;
}

void ObjectUndoGroup::restore(const std::shared_ptr<Object>& object, UpdateSection&) const
{
    // Leaving the present group first means a null snapshot ends with the object ungrouped.
    object->removeGroup();
    if (group) {
        object->setGroup(group);
    }
}

bool ObjectUndoGroup::commit(const ObjectUndoGroup& before, const ObjectUndoGroup& after)
{
    return before.group != after.group;
}

}  // namespace Edit
