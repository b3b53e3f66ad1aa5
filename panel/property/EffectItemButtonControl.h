#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// Push button in the item's span of a row.
class EffectItemButtonControl : public EffectItemBaseControl {
public:
    EffectItemButtonControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
