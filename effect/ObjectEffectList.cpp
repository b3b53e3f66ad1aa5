/*
 * Lends out the object's own effect list by reference, without copying.
 */
#include "effect/ObjectEffectList.h"

#include "project/Object.h"

namespace Effect {

const std::vector<std::shared_ptr<EffectBase>>& objectEffects(const Edit::Object& object)
{
    return object.effects.list;
}

}  // namespace Effect
