#include "effect/object/MoveXYAnchorEffect.h"

#include "effect/NotBuilt.h"

namespace Effect {

void MoveXYAnchorEffect::createAnchors(Render::RenderVideoTargetObject&, std::int32_t, std::int32_t)
{
    notBuilt("Effect::MoveXYAnchorEffect::createAnchors");
}

}  // namespace Effect
