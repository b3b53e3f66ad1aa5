#pragma once

#include "effect/item/EffectItemCheck.h"

namespace Effect {

// Check drawn as a toggle button over [left, right] of a row (fractions of its width).
class EffectItemCheckButton : public EffectItemCheck {
public:
    EffectItemCheckButton(std::vector<EffectItem*>& owner, const std::wstring& name, bool value, float left,
                          float right);

    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    float left;
    float right;
};

}  // namespace Effect
