/*
 * Builds a movement place from a render context or from a bare object. Both keep plain pointers,
 * so the context and the object must outlive the place.
 */
#include "effect/movement/MovementPlace.h"

#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

MovementPlace MovementPlace::of(const Render::RenderVideoTargetObject& view)
{
    MovementPlace place;
    place.object = view.object.get();
    place.layer = view.layer;
    place.instanceIndex = view.instanceIndex;
    place.view = &view;
    return place;
}

MovementPlace MovementPlace::of(const Edit::Object& object)
{
    MovementPlace place;
    place.object = &object;
    place.layer = object.layer;
    return place;
}

}  // namespace Effect
