#include "effect/item/EffectItemLayerObject.h"

namespace Effect {

EffectItemLayerObject::EffectItemLayerObject(std::vector<EffectItem*>& owner, const std::wstring& name,
                                             double defaultValue, double minimum, double maximum, double step)
    : EffectItemNumber(owner, name, defaultValue, minimum, maximum, step, EffectItemType::Number)
{
}

}  // namespace Effect
