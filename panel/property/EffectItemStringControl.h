#pragma once

#include "effect/item/EffectItemString.h"
#include "panel/property/EffectItemControl.h"

namespace Component {

// Single-line text row.
class EffectItemStringControl : public EffectItemControl<Effect::EffectItemString> {
public:
    EffectItemStringControl(EffectSetting* block, Window::WindowControlList& rows,
                            const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                            std::int32_t height);
};

}  // namespace Component
