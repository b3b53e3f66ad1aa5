/*
 * Adds a horizontal extent to the plain check and requests a toggle button as its control; value
 * handling is inherited.
 */
#include "effect/item/EffectItemCheckButton.h"

#include "effect/item/EffectItemControlHook.h"

namespace Effect {

EffectItemCheckButton::EffectItemCheckButton(std::vector<EffectItem*>& owner, const std::wstring& name, bool value,
                                             float left, float right)
    : EffectItemCheck(owner, EffectItemType::CheckButton, name, value, true), left(left), right(right)
{
}

// Does not consult hasRow, which the constructor fixes at true anyway.
std::shared_ptr<Component::EffectItemBaseControl> EffectItemCheckButton::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::CheckButton, block, rows, effect, *this);
}

}  // namespace Effect
