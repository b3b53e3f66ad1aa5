#pragma once

#include "effect/AnchorEffectBase.h"

namespace Effect {

// Effects whose handle is the 3D point of their first three items.
class MoveXYZAnchorEffect : public AnchorEffectBase {
public:
    using AnchorEffectBase::AnchorEffectBase;
};

}  // namespace Effect
