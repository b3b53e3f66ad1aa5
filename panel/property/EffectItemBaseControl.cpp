#include "panel/property/EffectItemBaseControl.h"

namespace Component {

EffectItemBaseControl::EffectItemBaseControl(EffectSetting& container, Effect::EffectBase& effect,
                                             Effect::EffectItem& item)
    : container(container), effect(effect), item(item)
{
}

EffectItemBaseControl::~EffectItemBaseControl() = default;

}  // namespace Component
