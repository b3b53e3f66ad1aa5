/*
 * Supplies the scene flavour of the integer item: the constructor passes its value and range on
 * with the scene type code, and createControl() asks the control hook for a scene row bound to
 * this item.
 */
#include "effect/item/EffectItemScene.h"

#include "effect/item/EffectItemControlHook.h"

namespace Effect {

EffectItemScene::EffectItemScene(std::vector<EffectItem*>& owner, const std::wstring& name, std::int32_t value,
                                 std::int32_t minimum, std::int32_t maximum)
    : EffectItemInteger(owner, name, value, minimum, maximum, true, EffectItemType::Scene)
{
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemScene::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::Scene, block, rows, effect, *this);
}

}  // namespace Effect
