#pragma once

#include "effect/item/EffectItemFile.h"
#include "panel/property/EffectItemControl.h"

namespace Component {

// File path row with a picker.
class EffectItemFileControl : public EffectItemControl<Effect::EffectItemFile> {
public:
    EffectItemFileControl(EffectSetting* block, Window::WindowControlList& rows,
                          const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                          std::int32_t height);
};

}  // namespace Component
