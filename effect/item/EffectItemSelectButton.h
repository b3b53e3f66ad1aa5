#pragma once

#include "effect/item/EffectItemSelect.h"

namespace Effect {

// A choice shown as a text button over part of a row (left to right, as
// fractions of the row width).
class EffectItemSelectButton : public EffectItemSelect {
public:
    EffectItemSelectButton(std::vector<EffectItem*>& owner, const std::wstring& name, std::int32_t value,
                           const System::SelectList& list, float left, float right);

    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    float left;
    float right;
};

}  // namespace Effect
