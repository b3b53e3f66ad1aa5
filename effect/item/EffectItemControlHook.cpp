#include "effect/item/EffectItemControlHook.h"

#include <utility>

namespace Effect {

namespace {

EffectItemControlHook::Maker& maker()
{
    static EffectItemControlHook::Maker instance;
    return instance;
}

}  // namespace

void EffectItemControlHook::setMaker(Maker value)
{
    maker() = std::move(value);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemControlHook::make(ItemControlKind kind,
                                                                              Component::EffectSetting& block,
                                                                              EffectBase& effect, EffectItem& item)
{
    if (!maker()) {
        return {};
    }
    return maker()(kind, block, effect, item);
}

}  // namespace Effect
