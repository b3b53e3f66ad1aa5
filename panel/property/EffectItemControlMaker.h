#pragma once

#include "effect/item/EffectItemControlHook.h"

namespace Component {

// Makes the property rows that effect items ask for while the property panel exists.
class EffectItemControlMaker {
public:
    static std::shared_ptr<EffectItemBaseControl> make(Effect::ItemControlKind kind, EffectSetting& container,
                                                       Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
