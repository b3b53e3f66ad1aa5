#pragma once

#include <cstdint>

namespace Edit {
class Object;
}
namespace Render {
class RenderVideoTargetObject;
}  // namespace Render

namespace Effect {

// What a movement mode reads besides the item and the section time: the
// object, the layer and instance it is drawn as, and the render context when
// there is one. Edits read values outside any render, so they pass no context.
struct MovementPlace {
    const Edit::Object* object = nullptr;
    std::int32_t layer = 0;
    std::int32_t instanceIndex = 0;
    const Render::RenderVideoTargetObject* view = nullptr;

    static MovementPlace of(const Render::RenderVideoTargetObject& view);
    // The object on its own layer, drawn once.
    static MovementPlace of(const Edit::Object& object);
};

}  // namespace Effect
