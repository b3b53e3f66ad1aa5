#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// Separator row with the item's whole name as caption; it holds no value.
class EffectItemSeparatorControl : public EffectItemBaseControl {
public:
    EffectItemSeparatorControl(EffectSetting* block, Window::WindowControlList& rows,
                               const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                               std::int32_t height);

    Effect::EffectItem& separator;
};

}  // namespace Component
