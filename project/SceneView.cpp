/*
 * Matches an object or one of its effects against the rest of the selection. findSameEffectPairs
 * does the effect matching by list position and type; findSameEffects runs it and keeps the effect
 * half of each pair. The object passed in is never part of a result.
 */
#include "project/SceneView.h"

#include "effect/EffectBase.h"
#include "project/Object.h"

namespace Edit {

std::vector<SceneView::EffectPair> SceneView::findSameEffectPairs(const Object& object,
                                                                  const Effect::EffectBase& effect) const
{
    std::vector<EffectPair> pairs;
    const std::size_t position = object.effects.findPosition(effect);
    // A position at or past the end of the list means there is no place to compare, so the result
    // is empty.
    if (selection.objects.empty() || position >= object.effects.list.size()) {
        return pairs;
    }
    for (const auto& other : selection.objects) {
        // With position 2, an object with two effects is skipped here, which keeps the index below
        // in range.
        if (other.get() == &object || position >= other->effects.list.size()) {
            continue;
        }
        const auto& counterpart = other->effects.list[position];
        // Types are told apart by their shared name text.
        if (counterpart->name == effect.name) {
            pairs.emplace_back(other, counterpart);
        }
    }
    return pairs;
}

std::vector<std::shared_ptr<Effect::EffectBase>> SceneView::findSameEffects(const Object& object,
                                                                            const Effect::EffectBase& effect) const
{
    std::vector<std::shared_ptr<Effect::EffectBase>> effects;
    for (auto& [other, counterpart] : findSameEffectPairs(object, effect)) {
        // The pairs are a temporary of this loop, so their pointers can be moved out.
        effects.push_back(std::move(counterpart));
    }
    return effects;
}

std::vector<SceneView::EffectPair> SceneView::findSameKindObjects(const Object& object) const
{
    std::vector<EffectPair> pairs;
    if (object.effects.list.empty()) {
        return pairs;
    }
    // A pointer: the loop compares addresses, not characters.
    const wchar_t* name = object.effects.list.front()->name;
    for (const auto& other : selection.objects) {
        if (other.get() != &object && !other->effects.list.empty() && other->effects.list.front()->name == name) {
            pairs.emplace_back(other, nullptr);
        }
    }
    return pairs;
}

}  // namespace Edit
