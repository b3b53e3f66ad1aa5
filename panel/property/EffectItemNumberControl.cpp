#include "panel/property/EffectItemNumberControl.h"

namespace Component {

EffectItemNumberControl::EffectItemNumberControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item)
    : EffectItemBaseControl(container, effect, item)
{
}

}  // namespace Component
