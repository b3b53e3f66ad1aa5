#include "panel/property/EffectItemNumberControl.h"

namespace Component {

EffectItemNumberControl::EffectItemNumberControl(EffectSetting* block, Window::WindowControlList& rows,
                                                 const std::shared_ptr<Effect::EffectBase>& effect,
                                                 Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
}

}  // namespace Component
