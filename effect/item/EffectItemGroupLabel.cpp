/*
 * Implements an item without a value: it is marked noValue, writes empty text, ignores text given
 * to it and equals any other group label.
 */
#include "effect/item/EffectItemGroupLabel.h"


namespace Effect {

EffectItemGroupLabel::EffectItemGroupLabel(std::vector<EffectItem*>& owner, const std::wstring& name)
    : EffectItem(owner, EffectItemType::GroupLabel, name)
{
    noValue = true;
}

EffectItemGroupLabel::EffectItemGroupLabel(const EffectItemGroupLabel& source) : EffectItem(source, source.typeCode)
{
}

void EffectItemGroupLabel::assign(const EffectItem& other)
{
    // Nothing is copied, so the folded state in hidden stays this item's own.
    to<EffectItemGroupLabel>(other);
}

bool EffectItemGroupLabel::equals(const EffectItem& other) const
{
    to<EffectItemGroupLabel>(other);
    // Neither the name nor the folded state is compared.
    return true;
}

std::unique_ptr<EffectItem> EffectItemGroupLabel::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemGroupLabel(*this));
}

std::string EffectItemGroupLabel::toString() const
{
    return {};
}

void EffectItemGroupLabel::fromString(const std::string&)
{
}


}  // namespace Effect
