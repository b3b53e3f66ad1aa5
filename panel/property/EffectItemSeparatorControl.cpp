#include "panel/property/EffectItemSeparatorControl.h"

namespace Component {

EffectItemSeparatorControl::EffectItemSeparatorControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item)
    : EffectItemBaseControl(container, effect, item)
{
}

}  // namespace Component
