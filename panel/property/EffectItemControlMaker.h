#pragma once

#include "effect/item/EffectItemControlHook.h"

namespace Component {

// Makes the property rows that effect items ask for while the property panel exists.
class EffectItemControlMaker {
public:
    // A row of the kind for the item in the block's row list; none for kinds without a row.
    static std::shared_ptr<EffectItemBaseControl> make(Effect::ItemControlKind kind, EffectSetting* block,
                                                       Window::WindowControlList& rows,
                                                       const std::shared_ptr<Effect::EffectBase>& effect,
                                                       Effect::EffectItem& item);
};

}  // namespace Component
