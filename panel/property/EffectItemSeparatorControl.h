#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// Separator row with the item's whole name as caption.
class EffectItemSeparatorControl : public EffectItemBaseControl {
public:
    EffectItemSeparatorControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
