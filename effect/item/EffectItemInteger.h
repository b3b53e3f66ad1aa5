#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// Integer with a slider row (code 0) or kept for the effect's own use (200).
// Values are stored as read; only the row clamps what the user types.
class EffectItemInteger : public EffectItem {
public:
    EffectItemInteger(std::vector<EffectItem*>& owner, const std::wstring& name, std::int32_t value,
                      std::int32_t minimum, std::int32_t maximum, bool hasRow,
                      std::uint8_t typeCode = EffectItemType::Integer, const wchar_t* label = nullptr);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    std::int32_t value;
    std::int32_t defaultValue;
    std::int32_t minimum;
    std::int32_t maximum;
    const wchar_t* label;
    bool hasRow;

protected:
    // Snapshot of any integer kind: a plain integer that keeps the type code.
    explicit EffectItemInteger(const EffectItemInteger& source);
};

}  // namespace Effect
