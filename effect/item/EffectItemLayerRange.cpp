/*
 * Fixes the type code to LayerRange, which makes the inherited createControl choose the layer
 * range row; the other behaviour comes from EffectItemInteger.
 */
#include "effect/item/EffectItemLayerRange.h"

namespace Effect {

EffectItemLayerRange::EffectItemLayerRange(std::vector<EffectItem*>& owner, const std::wstring& name,
                                           std::int32_t value, std::int32_t minimum, std::int32_t maximum,
                                           bool hasRow)
    : EffectItemInteger(owner, name, value, minimum, maximum, hasRow, EffectItemType::LayerRange)
{
}

}  // namespace Effect
