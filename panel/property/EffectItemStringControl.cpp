#include "panel/property/EffectItemStringControl.h"

namespace Component {

EffectItemStringControl::EffectItemStringControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item)
    : EffectItemBaseControl(container, effect, item)
{
}

}  // namespace Component
