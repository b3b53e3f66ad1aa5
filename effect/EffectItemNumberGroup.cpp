/*
 * An item that ties number items together and has one value of its own, the linked flag, which is
 * copied, compared and stored as "1" or "0".
 */
#include "effect/EffectItemNumberGroup.h"

#include "core/StandardConversion.h"
#include "effect/EffectItemNumber.h"

namespace Effect {

EffectItemNumberGroup::EffectItemNumberGroup(std::vector<EffectItem*>& owner, const std::wstring& name,
                                             const std::vector<EffectItemNumber*>& members)
    : EffectItem(owner, EffectItemType::NumberGroup, name), members(members)
{
    for (EffectItemNumber* member : this->members) {
        member->group = this;
    }
}

// A copy keeps the source's member pointers but leaves the members' group pointers alone, so they
// still lead to the source group.
EffectItemNumberGroup::EffectItemNumberGroup(const EffectItemNumberGroup& source)
    : EffectItem(source, source.typeCode), members(source.members), linked(source.linked)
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
    // A nonzero number counts as linked, so "2" is read as true and written back as "1".
    linked = System::stoi(text) != 0;
}

}  // namespace Effect
