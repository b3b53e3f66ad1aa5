#pragma once

#include "effect/AnchorEffectBase.h"

namespace Effect {

class EffectItemNumber;
class EffectItemNumberGroup;

// Objects that are drawn and moved, sized and turned by handles on the
// preview. Its first three items are the position X, Y and Z.
class MoveEffect : public AnchorEffectBase {
public:
    using AnchorEffectBase::AnchorEffectBase;

    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;
    void createAnchors(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second) override;

    // Set by the constructors of the derived effects; the size and rotation items may be absent.
    EffectItemNumberGroup* positionGroup = nullptr;
    EffectItemNumber* sizeItem = nullptr;
    EffectItemNumber* rotationItem = nullptr;
};

}  // namespace Effect
