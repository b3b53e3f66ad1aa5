/*
 * Joins several number items under one linked switch, which the items consult when they change
 * movement or look for a partner. The switch is the only state that is saved, compared or
 * assigned. The edit queries look at the member with the most points to decide whether a position
 * has a point to edit.
 */
#include "effect/item/EffectItemNumberGroup.h"

#include "core/StandardConversion.h"
#include "effect/item/EffectItemNumber.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

#include <algorithm>

namespace Effect {

EffectItemNumberGroup::EffectItemNumberGroup(std::vector<EffectItem*>& owner, const std::wstring& name,
                                             const std::vector<EffectItemNumber*>& members)
    : EffectItem(owner, EffectItemType::NumberGroup, name), members(members)
{
    for (EffectItemNumber* member : this->members) {
        // Raw back pointer that the member follows later, so the group must stay at this address
        // while its members use it.
        member->group = this;
    }
}

// Members keep pointing to the group that was constructed with them, not to this copy.
EffectItemNumberGroup::EffectItemNumberGroup(const EffectItemNumberGroup& source)
    : EffectItem(source, source.typeCode), members(source.members), linked(source.linked), fixed(source.fixed)
{
}

void EffectItemNumberGroup::assign(const EffectItem& other)
{
    linked = to<EffectItemNumberGroup>(other).linked;
}

bool EffectItemNumberGroup::equals(const EffectItem& other) const
{
    return linked == to<EffectItemNumberGroup>(other).linked;
}

std::unique_ptr<EffectItem> EffectItemNumberGroup::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemNumberGroup(*this));
}

std::string EffectItemNumberGroup::toString() const
{
    return linked ? "1" : "0";
}

void EffectItemNumberGroup::fromString(const std::string& text)
{
    // Nonzero numbers other than 1 also count as linked.
    linked = System::stoi(text) != 0;
}

std::wstring EffectItemNumberGroup::getMemberLabels(const std::wstring& section) const
{
    std::wstring text = L"[";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) {
            text += L",";
        }
        text += members[i]->getDisplayLabel(section.c_str());
    }
    return text + L"]";
}

bool EffectItemNumberGroup::isEditableAt(const Render::RenderVideoTargetObject& context) const
{
    const std::size_t pointCount = context.object ? context.object->frame.sectionOffsets.size() : 0;
    // Stays at this value between section starts, where no single point matches the position.
    std::int32_t point = EffectItemNumber::allSectionsIndex;
    if (context.object && context.frame == context.object->frame.end) {
        point = static_cast<std::int32_t>(pointCount) + 1;
    } else if (context.sectionTime.time == 0.0) {
        point = context.sectionTime.index;
    }
    return isEditableAtPoint(point, pointCount);
}

bool EffectItemNumberGroup::isEditableAtPoint(std::int32_t point, std::size_t pointCount) const
{
    std::size_t largest = 0;
    for (const EffectItemNumber* member : members) {
        largest = std::max(largest, member->points.size());
    }
    // Without a specific point, editing is possible only while no member has more than one point.
    if (point == EffectItemNumber::allSectionsIndex || point < 0) {
        return largest < 2;
    }
    if (point == 0 || static_cast<std::size_t>(point) >= pointCount + 1) {
        return true;
    }
    // A middle point needs a single shared value or a full set: with three section points that is
    // five points, and with only two there is nothing to edit.
    return members.empty() || largest <= 1 || largest == pointCount + 2;
}

}  // namespace Effect
