#pragma once

#include "effect/item/EffectItem.h"

#include <functional>

namespace Effect {

// Push button over [left, right] of a row; it has no value, but its effect
// section still holds an empty value line for it.
class EffectItemButton : public EffectItem {
public:
    EffectItemButton(std::vector<EffectItem*>& owner, const std::wstring& name, std::function<void()> onClick,
                     float left, float right);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    std::function<void()> onClick;
    float left;
    float right;

private:
    explicit EffectItemButton(const EffectItemButton& source);
};

}  // namespace Effect
