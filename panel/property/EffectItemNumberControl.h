#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// Number track row.
class EffectItemNumberControl : public EffectItemBaseControl {
public:
    EffectItemNumberControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
