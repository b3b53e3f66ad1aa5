#pragma once

#include "effect/item/EffectItem.h"

namespace Render {
class RenderVideoTargetObject;
}

namespace Effect {

class EffectItemNumber;

// Two or three number tracks of one effect (X/Y or X/Y/Z) that share one
// movement mode while linked.
class EffectItemNumberGroup : public EffectItem {
public:
    // Links the group and points every member back to it.
    EffectItemNumberGroup(std::vector<EffectItem*>& owner, const std::wstring& name,
                          const std::vector<EffectItemNumber*>& members);

    void assign(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;

    // "[X,Y,Z]": the members' display labels translated in the given section.
    std::wstring getMemberLabels(const std::wstring& section) const;
    // Whether on-preview handles may edit the members at the context's time.
    bool isEditableAt(const Render::RenderVideoTargetObject& context) const;
    // The same at a point index (100000000: every point) of an object with pointCount section points.
    bool isEditableAtPoint(std::int32_t point, std::size_t pointCount) const;

    // Not owned: items of the same effect.
    std::vector<EffectItemNumber*> members;
    bool linked = true;
    // The user cannot switch the link of a fixed group.
    bool fixed = false;

private:
    explicit EffectItemNumberGroup(const EffectItemNumberGroup& source);
};

}  // namespace Effect
