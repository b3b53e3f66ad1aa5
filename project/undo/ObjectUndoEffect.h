#pragma once

#include <memory>
#include <vector>

namespace Effect {
class EffectBase;
}

namespace Edit {

class Object;
class UpdateSection;

// An object's effect list; the same effect instances return.
class ObjectUndoEffect {
public:
    void store(const Object& object);
    void restore(const std::shared_ptr<Object>& object, UpdateSection& section) const;
    static bool commit(const ObjectUndoEffect& before, const ObjectUndoEffect& after);

    std::vector<std::shared_ptr<Effect::EffectBase>> effects;
};

}  // namespace Edit
