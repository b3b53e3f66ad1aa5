#include "panel/property/EffectItemFolderControl.h"

namespace Component {

EffectItemFolderControl::EffectItemFolderControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item)
    : EffectItemBaseControl(container, effect, item)
{
}

}  // namespace Component
