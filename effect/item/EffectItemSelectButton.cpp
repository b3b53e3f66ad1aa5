/*
 * Extends the select item with a left and right bound and its own control kind. Value handling is
 * inherited, and so is clone(): a copy carries the value and the list but neither bound, so it
 * cannot stand in for the button.
 */
#include "effect/item/EffectItemSelectButton.h"

#include "effect/item/EffectItemControlHook.h"

namespace Effect {

EffectItemSelectButton::EffectItemSelectButton(std::vector<EffectItem*>& owner, const std::wstring& name,
                                               std::int32_t value, const System::SelectList& list, float left,
                                               float right)
    : EffectItemSelect(owner, EffectItemType::SelectButton, name, value, list), left(left), right(right)
{
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemSelectButton::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::SelectButton, block, rows, effect, *this);
}

}  // namespace Effect
