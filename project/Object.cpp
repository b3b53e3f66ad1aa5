#include "project/Object.h"

#include "effect/EffectBase.h"

namespace Edit {

Object::Object() = default;

Object::Object(std::int32_t layer, std::int32_t start, std::int32_t end) : layer(layer)
{
    frame.start = start;
    frame.end = end;
}

Object::~Object() = default;

}  // namespace Edit
