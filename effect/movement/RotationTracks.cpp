/*
 * Reads three linked angle tracks as one rotation and takes a single track's angle back out of it.
 * The constructor reads group without a check, so the item must belong to a group of at least
 * three members.
 */
#include "effect/movement/RotationTracks.h"

#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

RotationTracks::RotationTracks(const EffectItemNumber& item)
{
    for (std::int32_t i = 0; i < 3; ++i) {
        members_[i] = item.group->members[i];
        // The matching index picks the axis angleOf returns: 0 for x, 1 for y, 2 for z.
        if (members_[i] == &item) {
            place_ = i;
        }
    }
}

Platform::Math::Quaternion RotationTracks::quaternionAt(std::int32_t index) const
{
    return Render::RenderVideoTargetObject::rotationToQuaternion(
        members_[0]->getPointValue(index), members_[1]->getPointValue(index), members_[2]->getPointValue(index));
}

double RotationTracks::angleOf(const Platform::Math::Quaternion& q) const
{
    const Render::RenderVideoTargetObject::Rotation angles = Render::RenderVideoTargetObject::quaternionToRotation(q);
    if (place_ == 0) {
        return angles.x;
    }
    return place_ == 1 ? angles.y : angles.z;
}

}  // namespace Effect
