#include "panel/property/EffectItemSeparatorControl.h"

namespace Component {

EffectItemSeparatorControl::EffectItemSeparatorControl(EffectSetting* block, Window::WindowControlList& rows,
                                                       const std::shared_ptr<Effect::EffectBase>& effect,
                                                       Effect::EffectItem& item, std::int32_t height)
    : EffectItemBaseControl(block, rows, effect, height), separator(item)
{
}

}  // namespace Component
