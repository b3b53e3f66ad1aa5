#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// On/off value written "1" or "0"; a check without hasRow gets no row.
class EffectItemCheck : public EffectItem {
public:
    EffectItemCheck(std::vector<EffectItem*>& owner, const std::wstring& name, bool value, bool hasRow);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    bool value;
    bool hasRow;

protected:
    EffectItemCheck(std::vector<EffectItem*>& owner, std::uint8_t typeCode, const std::wstring& name, bool value,
                    bool hasRow);
    // Snapshot of any check kind: a plain check that keeps the type code.
    explicit EffectItemCheck(const EffectItemCheck& source);
};

}  // namespace Effect
