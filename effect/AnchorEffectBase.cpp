#include "effect/AnchorEffectBase.h"

#include "render/RenderVideoTargetObject.h"

namespace Effect {

void AnchorEffectBase::anchorPass(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second)
{
    // A class that states the pass without a body raises even when locked.
    require("anchorPass");
    if (lock) {
        return;
    }
    // The look-up of the effect in its object's list and the focus test come with scenes.
    // Handles may evaluate other times; the context's own time is put back afterwards.
    const std::int32_t frame = context.frame;
    const double time = context.time;
    const Render::SectionTime sectionTime = context.sectionTime;
    createAnchors(context, first, second);
    context.frame = frame;
    context.time = time;
    context.sectionTime = sectionTime;
}

void AnchorEffectBase::createAnchors(Render::RenderVideoTargetObject&, std::int32_t, std::int32_t)
{
    require("createAnchors");
}

}  // namespace Effect
