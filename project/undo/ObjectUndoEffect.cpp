/*
 * Undoes and redoes changes to which effects an object has and their order. The list holds shared
 * pointers, so a restore brings back the same effects, and changed values inside them don't count
 * as a difference.
 */
#include "project/undo/ObjectUndoEffect.h"

#include "project/Object.h"
#include "project/UpdateSection.h"

namespace Edit {

void ObjectUndoEffect::store(const Object& object)
{
    effects = object.effects.list;
}

void ObjectUndoEffect::restore(const std::shared_ptr<Object>& object, UpdateSection& section) const
{
    object->effects.list = effects;
    section.markEffectsChanged();
}

bool ObjectUndoEffect::commit(const ObjectUndoEffect& before, const ObjectUndoEffect& after)
{
    return before.effects != after.effects;
}

}  // namespace Edit
