#include "panel/property/EffectItemCheckButtonControl.h"

namespace Component {

EffectItemCheckButtonControl::EffectItemCheckButtonControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item)
    : EffectItemBaseControl(container, effect, item)
{
}

}  // namespace Component
