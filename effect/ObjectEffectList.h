#pragma once

#include <memory>
#include <vector>

namespace Edit {
class Object;
}

namespace Effect {

class EffectBase;

// The object's effects in chain order, in one place for the effect items
// that walk the chain.
const std::vector<std::shared_ptr<EffectBase>>& objectEffects(const Edit::Object& object);

}  // namespace Effect
