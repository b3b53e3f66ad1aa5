/*
 * Turns a linked three-item group smoothly through its points by blending quaternions from four
 * neighbouring points and reading this item's angle back, while other items take the plain curve.
 */
#include "effect/movement/InterpolationRotate.h"

#include "effect/item/EffectItemNumber.h"
#include "effect/movement/InterpolationMove.h"
#include "effect/movement/RotationTracks.h"
#include "render/RenderVideoTargetObject.h"
#include "render/SectionTime.h"

namespace Effect {

InterpolationRotate::InterpolationRotate() : MovementBase(L"補間移動(回転)", -1, -1, -1, -1, 1, 1, 0)
{
}

double InterpolationRotate::getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                                       const MovementPlace& place) const
{
    if (!item.isLinkedGroupOf(3)) {
        return InterpolationMove::curveValue(item, time, place);
    }
    using Platform::Math::slerp;
    const std::int32_t index = time.index;
    const float t = static_cast<float>(time.time / time.length);
    const RotationTracks rotation(item);
    // The points before and after the section only shape the tangents; the rotation itself runs
    // from q0 to q1.
    const Platform::Math::Quaternion qa = rotation.quaternionAt(index - 1);
    const Platform::Math::Quaternion q0 = rotation.quaternionAt(index);
    const Platform::Math::Quaternion q1 = rotation.quaternionAt(index + 1);
    const Platform::Math::Quaternion qb = rotation.quaternionAt(index + 2);
    const Platform::Math::SquadControls controls = Platform::Math::squadSetup(qa, q0, q1, qb);
    const float weight = 0.425f;
    // The last slerp weight is 0 at both ends, so the points are hit exactly. At t = 0.5 it is 4 *
    // 0.5 * 0.5 = 1, so only the control blend counts there.
    const Platform::Math::Quaternion r =
        slerp(slerp(q0, q1, t), slerp(slerp(q0, controls.a, weight), slerp(q1, controls.b, weight), t),
              4.0f * t * (1.0f - t));
    return rotation.angleOf(r);
}

}  // namespace Effect
