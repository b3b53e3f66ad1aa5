#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// Row of the number of layers a control effect acts on.
class EffectItemLayerRangeControl : public EffectItemBaseControl {
public:
    EffectItemLayerRangeControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
