/*
 * Implements a parameter that carries a click callback in place of a value. Copying and comparing
 * therefore only check the other item's class, and the text form is empty both ways.
 */
#include "effect/item/EffectItemButton.h"

#include "effect/item/EffectItemControlHook.h"

#include <utility>

namespace Effect {

EffectItemButton::EffectItemButton(std::vector<EffectItem*>& owner, const std::wstring& name,
                                   std::function<void()> onClick, float left, float right)
    : EffectItem(owner, EffectItemType::Button, name), onClick(std::move(onClick)), left(left), right(right)
{
}

EffectItemButton::EffectItemButton(const EffectItemButton& source)
    : EffectItem(source, source.typeCode), onClick(source.onClick), left(source.left), right(source.right)
{
}

void EffectItemButton::assign(const EffectItem& other)
{
    // The result is dropped on purpose: the cast is there to throw when other is not a button.
    to<EffectItemButton>(other);
}

bool EffectItemButton::equals(const EffectItem& other) const
{
    to<EffectItemButton>(other);
    return true;
}

std::unique_ptr<EffectItem> EffectItemButton::clone() const
{
    // The copy constructor is private, so std::make_unique could not reach it. The snapshot also
    // copies the callback.
    return std::unique_ptr<EffectItem>(new EffectItemButton(*this));
}

std::string EffectItemButton::toString() const
{
    return {};
}

void EffectItemButton::fromString(const std::string&)
{
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemButton::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::Button, block, rows, effect, *this);
}

}  // namespace Effect
