/*
 * Turns a handle drag into X, Y and Z changes, or does nothing once the object is gone.
 */
#include "effect/filter/BasicMove.h"

#include "project/Object.h"
#include "render/AnchorItemParam.h"

namespace Effect {

void BasicMove::dragAnchor(Anchor::AnchorItemParam& record)
{
    const auto object = record.object.lock();
    if (!object) {
        return;
    }
    const Platform::Math::Vector4 p = record.mousePoint();
    x.addValueAtSection(*object, record.index, p.x - record.position.x);
    y.addValueAtSection(*object, record.index, p.y - record.position.y);
    z.addValueAtSection(*object, record.index, p.z - record.position.z);
    // Kept so that the next call adds just the new distance: from 10, a mouse at 14 adds 4, then
    // 15 adds 1.
    record.position = p;
}

}  // namespace Effect
