#pragma once

#include "effect/item/EffectItemInteger.h"

namespace Effect {

// Scene id; its row lists the project's scenes and is always made.
class EffectItemScene : public EffectItemInteger {
public:
    EffectItemScene(std::vector<EffectItem*>& owner, const std::wstring& name, std::int32_t value,
                    std::int32_t minimum, std::int32_t maximum);

    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;
};

}  // namespace Effect
