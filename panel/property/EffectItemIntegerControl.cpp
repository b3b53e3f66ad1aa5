#include "panel/property/EffectItemIntegerControl.h"

namespace Component {

EffectItemIntegerControl::EffectItemIntegerControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item)
    : EffectItemBaseControl(container, effect, item)
{
}

}  // namespace Component
