#pragma once

#include "effect/item/EffectItemNumber.h"
#include "panel/property/EffectItemControl.h"

namespace Component {

// Number track row.
class EffectItemNumberControl : public EffectItemControl<Effect::EffectItemNumber> {
public:
    EffectItemNumberControl(EffectSetting* block, Window::WindowControlList& rows,
                            const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                            std::int32_t height);
};

}  // namespace Component
