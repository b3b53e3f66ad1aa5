#include "panel/property/EffectItemSceneControl.h"

namespace Component {

EffectItemSceneControl::EffectItemSceneControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item)
    : EffectItemBaseControl(container, effect, item)
{
}

}  // namespace Component
