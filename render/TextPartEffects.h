#pragma once

#include <memory>
#include <vector>

namespace Effect {
class EffectBase;
}

namespace Media {
class ResourceBuffer;
}

namespace Render {

class RenderVideoTargetObject;

// One character part of a text object: the object's own video filters act on it first, then the
// effects of the preset in force at that character, each sized to the object's sections.
std::unique_ptr<Media::ResourceBuffer> applyTextPartEffects(
    RenderVideoTargetObject& object, const std::vector<std::shared_ptr<Effect::EffectBase>>& effects,
    std::unique_ptr<Media::ResourceBuffer> image, RenderVideoTargetObject* parent);

}  // namespace Render
