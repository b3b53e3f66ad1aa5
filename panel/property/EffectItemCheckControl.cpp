#include "panel/property/EffectItemCheckControl.h"

namespace Component {

EffectItemCheckControl::EffectItemCheckControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item)
    : EffectItemBaseControl(container, effect, item)
{
}

}  // namespace Component
