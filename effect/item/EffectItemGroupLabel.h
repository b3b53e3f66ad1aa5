#pragma once

#include "effect/item/EffectItem.h"

namespace Effect {

// Header that starts a foldable group of rows; an empty name ends the group.
// hidden holds the folded state. The panel makes the header row itself.
class EffectItemGroupLabel : public EffectItem {
public:
    EffectItemGroupLabel(std::vector<EffectItem*>& owner, const std::wstring& name);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;


private:
    explicit EffectItemGroupLabel(const EffectItemGroupLabel& source);
};

}  // namespace Effect
