/*
 * Passes an item's request for a row to the maker held in the effect hooks, and returns a null
 * pointer when none is set, so callers must allow for null.
 */
#include "effect/item/EffectItemControlHook.h"

#include "effect/EffectHooks.h"

namespace Effect {

std::shared_ptr<Component::EffectItemBaseControl> EffectItemControlHook::make(
    ItemControlKind kind, Component::EffectSetting* block, Window::WindowControlList& rows,
    const std::shared_ptr<EffectBase>& effect, EffectItem& item)
{
    const auto& maker = effectHooks().makeItemControl;
    if (!maker) {
        return {};
    }
    return maker(kind, block, rows, effect, item);
}

}  // namespace Effect
