#include "panel/property/EffectItemLayerRangeControl.h"

namespace Component {

EffectItemLayerRangeControl::EffectItemLayerRangeControl(EffectSetting* block, Window::WindowControlList& rows,
                                                         const std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
}

}  // namespace Component
