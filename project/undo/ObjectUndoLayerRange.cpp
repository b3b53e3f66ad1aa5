/*
 * Snapshots the layer-range value of an object's effect list and writes it back into the first
 * effect.
 */
#include "project/undo/ObjectUndoLayerRange.h"

#include "effect/EffectBase.h"
#include "effect/item/EffectItemLayerRange.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace Edit {

void ObjectUndoLayerRange::store(const Object& object)
{
    value = object.effects.getLayerRangeValue();
}

void ObjectUndoLayerRange::restore(const std::shared_ptr<Object>& object, UpdateSection& section) const
{
    // Marks the entry of the layer the object is on now; without a scene or entry the value is
    // still restored.
    if (section.scene) {
        if (auto* entry = section.scene->layers.findEntry(object->layer)) {
            entry->rangesDirty = true;
        }
    }
    // Calling front() on an empty list is undefined, so an object without effects only gets the
    // change flags.
    if (!object->effects.list.empty()) {
        object->effects.list.front()->getLayerRange().value = value;
    }
    section.objectsChanged = true;
    section.markEffectsChanged();
}

bool ObjectUndoLayerRange::commit(const ObjectUndoLayerRange& before, const ObjectUndoLayerRange& after)
{
    return before.value != after.value;
}

}  // namespace Edit
