/*
 * Rotates a linked three-item group from one point to the next with a single slerp, easing the
 * blend factor rather than the angles; items outside such a group use the straight line.
 */
#include "effect/movement/LinearRotate.h"

#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/RotationTracks.h"
#include "render/RenderVideoTargetObject.h"
#include "render/SectionTime.h"

namespace Effect {

LinearRotate::LinearRotate() : MovementBase(L"直線移動(回転)", -1, 0, 0, 0, 1, 1, 0)
{
}

double LinearRotate::getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                                const MovementPlace&) const
{
    if (!item.isLinkedGroupOf(3)) {
        return LinearMove::linearValue(item, time);
    }
    const std::int32_t index = time.index;
    const bool acc = (item.moveFlags & EffectItemNumber::accelerate) != 0 && index == 0;
    const bool dec = (item.moveFlags & EffectItemNumber::decelerate) != 0 && index == time.count - 1;
    float u = static_cast<float>(time.time / time.length);
    // Eases on a cubic from 0 to 1, like the linear mode. The branch matters: with both controls
    // at 0.5, u = 0.25 would become about 0.297 instead of staying unchanged.
    if (acc || dec) {
        const float p1 = acc ? 0.0f : 0.5f;
        const float p2 = dec ? 1.0f : 0.5f;
        u = 3.0f * p1 * u * (1.0f - u) * (1.0f - u) + 3.0f * p2 * u * u * (1.0f - u) + u * u * u;
    }
    const RotationTracks rotation(item);
    const Platform::Math::Quaternion q =
        Platform::Math::slerp(rotation.quaternionAt(index), rotation.quaternionAt(index + 1), u);
    return rotation.angleOf(q);
}

}  // namespace Effect
