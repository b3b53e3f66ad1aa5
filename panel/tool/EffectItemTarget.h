#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Component {

// One parameter of one object's effect that a tool panel edits; the effect keeps the item alive.
struct EffectItemTarget {
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::EffectBase> effect;
    Effect::EffectItem* item = nullptr;

    void clear();
    // An output effect is named after the object's first effect.
    std::wstring getEffectName() const;
    std::wstring getItemName() const;
    // A linked group's member names from the bound one round the group.
    std::wstring getNumberCaption() const;

    // The effect of the object whose item list holds the item; none when no effect does.
    static std::shared_ptr<Effect::EffectBase> findHolder(const Edit::Object& object, const Effect::EffectItem* item);

    // The object's number tracks that move under time control, in effect and item order; a
    // linked group of several members is offered once, by its first member.
    static std::vector<EffectItemTarget> listTimeTargets(const std::shared_ptr<Edit::Object>& object);
};

// A colour item, with the same item of the other selected objects' matching effects.
struct EffectColorTarget : EffectItemTarget {
    std::vector<std::shared_ptr<Effect::EffectBase>> others;

    void clear();
    std::wstring getCaption() const;
    // The bound effect's undo record, then the others'.
    void pushUndo() const;
};

}  // namespace Component
