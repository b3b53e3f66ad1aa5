#pragma once

#include "effect/AnchorEffectBase.h"

namespace Effect {

// Effects with one 2D point handle, taken from their first two items.
class MoveXYAnchorEffect : public AnchorEffectBase {
public:
    using AnchorEffectBase::AnchorEffectBase;

    void createAnchors(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second) override;
};

}  // namespace Effect
