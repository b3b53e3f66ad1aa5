#include "panel/property/EffectItemFileControl.h"

namespace Component {

EffectItemFileControl::EffectItemFileControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item)
    : EffectItemBaseControl(container, effect, item)
{
}

}  // namespace Component
