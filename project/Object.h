#pragma once

#include "project/ObjectFrameSection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Effect {
class EffectBase;
}

namespace Edit {

// Least form of a timeline object: its frame range with section points, its
// layer and its effects in order. The project model grows it in place.
class Object {
public:
    Object();
    Object(std::int32_t layer, std::int32_t start, std::int32_t end);
    ~Object();

    ObjectFrameSection frame;
    // -1 once the object has been taken out of its scene.
    std::int32_t layer = 0;
    std::vector<std::shared_ptr<Effect::EffectBase>> effects;
};

}  // namespace Edit
