#include "panel/property/EffectItemButtonControl.h"

namespace Component {

EffectItemButtonControl::EffectItemButtonControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item)
    : EffectItemBaseControl(container, effect, item)
{
}

}  // namespace Component
