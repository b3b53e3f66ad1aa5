#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// One check per section of the object; follows the object's section edits.
class EffectItemCheckSection : public EffectItem {
public:
    EffectItemCheckSection(std::vector<EffectItem*>& owner, const std::wstring& name, bool value);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    // "1"/"0" joined by ",".
    std::string toString() const override;
    // A field that is no number raises; the entries before it keep their new states.
    void fromString(const std::string& text) override;
    // Both halves of the split section keep its state.
    void insertSection(std::int32_t index, const SectionValueMap& values) override;
    void removeSection(std::int32_t index) override;
    // New entries take the last entry's state.
    void setSectionCount(std::int32_t count) override;
    std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting* block,
                                                                    Window::WindowControlList& rows,
                                                                    const std::shared_ptr<EffectBase>& effect) override;

    std::vector<bool> values;

private:
    explicit EffectItemCheckSection(const EffectItemCheckSection& source);
};

}  // namespace Effect
