/*
 * Declares a text item whose single wide string is the whole state: assign(), equals() and the
 * conversions work on it alone. One class serves several type codes, chosen at construction.
 */
#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// Single-line text, written and read unchanged (codes 8, 100, 101, 102).
class EffectItemString : public EffectItem {
public:
    // Callers that need another code pass it last; it does not change how the value is stored,
    // compared or written.
    EffectItemString(std::vector<EffectItem*>& owner, const std::wstring& name, const std::wstring& value,
                     std::uint8_t typeCode = EffectItemType::String);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    std::wstring value;

private:
    explicit EffectItemString(const EffectItemString& source);
};

}  // namespace Effect
