/*
 * Implements an item that occupies a row but holds no value. Assigning changes nothing, two
 * separators are equal whatever their names, and the text form is empty in both directions.
 */
#include "effect/item/EffectItemSeparator.h"

#include "effect/item/EffectItemControlHook.h"

namespace Effect {

EffectItemSeparator::EffectItemSeparator(std::vector<EffectItem*>& owner, const std::wstring& name)
    : EffectItem(owner, EffectItemType::Separator, name)
{
    noValue = true;
}

EffectItemSeparator::EffectItemSeparator(const EffectItemSeparator& source) : EffectItem(source, source.typeCode)
{
}

void EffectItemSeparator::assign(const EffectItem& other)
{
    // Nothing is copied; the conversion stays so that the argument is still required to be a
    // separator, as in equals().
    to<EffectItemSeparator>(other);
}

bool EffectItemSeparator::equals(const EffectItem& other) const
{
    to<EffectItemSeparator>(other);
    return true;
}

std::unique_ptr<EffectItem> EffectItemSeparator::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemSeparator(*this));
}

std::string EffectItemSeparator::toString() const
{
    return {};
}

void EffectItemSeparator::fromString(const std::string&)
{
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemSeparator::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::Separator, block, rows, effect, *this);
}

}  // namespace Effect
