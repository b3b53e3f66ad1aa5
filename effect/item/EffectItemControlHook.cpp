#include "effect/item/EffectItemControlHook.h"

#include "effect/EffectHooks.h"

namespace Effect {

std::shared_ptr<Component::EffectItemBaseControl> EffectItemControlHook::make(ItemControlKind kind,
                                                                              Component::EffectSetting& block,
                                                                              EffectBase& effect, EffectItem& item)
{
    const auto& maker = effectHooks().makeItemControl;
    if (!maker) {
        return {};
    }
    return maker(kind, block, effect, item);
}

}  // namespace Effect
