#include "effect/AnchorEffectBase.h"

namespace Effect {

void AnchorEffectBase::anchorPass(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second)
{
    if (lock) {
        return;
    }
    // The look-up of the effect in its object's list and the focus test come with scenes.
    createAnchors(context, first, second);
}

void AnchorEffectBase::createAnchors(Render::RenderVideoTargetObject&, std::int32_t, std::int32_t)
{
}

}  // namespace Effect
