#include "effect/object/MoveEffect.h"

#include "effect/NotBuilt.h"

namespace Effect {

Render::RenderVideoTargetObjectView MoveEffect::getOutputView(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::MoveEffect::getOutputView");
}

void MoveEffect::createAnchors(Render::RenderVideoTargetObject&, std::int32_t, std::int32_t)
{
    notBuilt("Effect::MoveEffect::createAnchors");
}

}  // namespace Effect
