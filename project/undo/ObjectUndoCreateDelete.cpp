/*
 * Undoes and redoes the creation or deletion of an object through its layer number. Removal just
 * marks the layer's entry; the section's close then updates the lists because objectsChanged is
 * set.
 */
#include "project/undo/ObjectUndoCreateDelete.h"

#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace Edit {

void ObjectUndoCreateDelete::store(const Object& object)
{
    layer = object.layer;
}

void ObjectUndoCreateDelete::restore(const std::shared_ptr<Object>& object, UpdateSection& section) const
{
    if (layer == -1) {
        if (section.scene) {
            // The entry is found by the object's present layer, so this must come before that
            // becomes −1.
            if (auto* entry = section.scene->layers.findEntry(object->layer)) {
                entry->removeDirty = true;
                entry->rangesDirty = entry->rangesDirty || object->effects.controlObject;
            }
        }
        object->layer = -1;
    } else if (section.scene) {
        section.scene->layers.setObjectLayer(object, layer);
    }
    section.objectsChanged = true;
}

bool ObjectUndoCreateDelete::commit(const ObjectUndoCreateDelete& before, const ObjectUndoCreateDelete& after)
{
    return before.layer != after.layer;
}

}  // namespace Edit
