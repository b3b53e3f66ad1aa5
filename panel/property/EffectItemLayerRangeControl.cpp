#include "panel/property/EffectItemLayerRangeControl.h"

namespace Component {

EffectItemLayerRangeControl::EffectItemLayerRangeControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item)
    : EffectItemBaseControl(container, effect, item)
{
}

}  // namespace Component
