/*
 * Snapshots three switches of an object and writes them back together, even when only one of them
 * differs.
 */
#include "project/undo/ObjectUndoFlag.h"

#include "project/Object.h"
#include "project/UpdateSection.h"

namespace Edit {

void ObjectUndoFlag::store(const Object& object)
{
    clipping = object.clipping;
    camera = object.camera;
    groupControl = object.groupControl;
}

void ObjectUndoFlag::restore(const std::shared_ptr<Object>& object, UpdateSection& section) const
{
    object->clipping = clipping;
    object->camera = camera;
    object->groupControl = groupControl;
    // Raised without comparing old and new values, so a restore that alters nothing still reports
    // a change.
    section.markEffectsChanged();
}

bool ObjectUndoFlag::commit(const ObjectUndoFlag& before, const ObjectUndoFlag& after)
{
    return before.clipping != after.clipping || before.camera != after.camera
           || before.groupControl != after.groupControl;
}

}  // namespace Edit
