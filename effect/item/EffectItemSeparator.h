/*
 * Declares a row that takes part in an effect's item list without carrying data. The value methods
 * exist to satisfy the common item interface, and createControl() provides the visible part.
 */
#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// Separator row with a caption (the whole name).
class EffectItemSeparator : public EffectItem {
public:
    EffectItemSeparator(std::vector<EffectItem*>& owner, const std::wstring& name);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

private:
    // Takes no owner list, unlike the public constructor; clone() is the way to get a copy.
    explicit EffectItemSeparator(const EffectItemSeparator& source);
};

}  // namespace Effect
