#pragma once

#include "effect/item/EffectItemControlHook.h"

namespace Component {

// Makes the property rows that effect items ask for.
class EffectItemControlMaker {
public:
    static std::shared_ptr<EffectItemBaseControl> make(Effect::ItemControlKind kind, EffectSetting& container,
                                                       Effect::EffectBase& effect, Effect::EffectItem& item);
    // Hands make to the items; the property panel does it while it exists.
    static void install();
    static void uninstall();
};

}  // namespace Component
