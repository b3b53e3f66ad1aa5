#pragma once

#include "effect/item/EffectItemInteger.h"
#include "panel/property/EffectItemControl.h"

namespace Component {

// Row of the number of layers a control effect acts on.
class EffectItemLayerRangeControl : public EffectItemControl<Effect::EffectItemInteger> {
public:
    EffectItemLayerRangeControl(EffectSetting* block, Window::WindowControlList& rows,
                                const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                                std::int32_t height);
};

}  // namespace Component
