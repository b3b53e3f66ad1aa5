#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// File path row with a picker.
class EffectItemFileControl : public EffectItemBaseControl {
public:
    EffectItemFileControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
