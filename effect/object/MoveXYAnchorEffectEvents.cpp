/*
 * Applies a mouse drag to the x and y items.
 */
#include "effect/object/MoveXYAnchorEffect.h"

#include "effect/item/EffectItemNumber.h"
#include "project/Object.h"
#include "render/AnchorItemParam.h"

namespace Effect {

void MoveXYAnchorEffect::dragAnchor(Anchor::AnchorItemParam& record)
{
    const auto object = record.object.lock();
    if (!object || items.size() < 2) {
        return;
    }
    const Platform::Math::Vector4 p = record.mousePoint();
    // The position is updated on each event, so only the new movement is added: from (100, 50) to
    // (103, 48) the items change by 3 and -2.
    const Platform::Math::Vector4 previous = record.position;
    record.position = {p.x, p.y, previous.z, previous.w};
    EffectItem::to<EffectItemNumber>(*items[0]).addValueAtSection(*object, record.index, p.x - previous.x);
    EffectItem::to<EffectItemNumber>(*items[1]).addValueAtSection(*object, record.index, p.y - previous.y);
}

}  // namespace Effect
