#pragma once

#include "platform/math/Quaternion.h"

#include <cstdint>

namespace Effect {

class EffectItemNumber;

// The X, Y and Z angle tracks of a linked group of three, read as rotations,
// and the place of one of them in the group.
class RotationTracks {
public:
    explicit RotationTracks(const EffectItemNumber& item);

    Platform::Math::Quaternion quaternionAt(std::int32_t index) const;
    // This item's angle (degrees) of a rotation.
    double angleOf(const Platform::Math::Quaternion& q) const;

private:
    const EffectItemNumber* members_[3];
    std::int32_t place_ = 0;
};

}  // namespace Effect
