#pragma once

#include "effect/EffectBase.h"

namespace Effect {

// Effects with on-preview handles. The handle operations themselves come with
// the effects that have them.
class AnchorEffectBase : public EffectBase {
public:
    using EffectBase::EffectBase;

    // A locked effect collects no handles.
    void anchorPass(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second) override;

    virtual void createAnchors(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second);
};

}  // namespace Effect
