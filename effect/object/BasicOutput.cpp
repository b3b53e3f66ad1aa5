#include "effect/object/BasicOutput.h"

#include "effect/NotBuilt.h"

namespace Effect {

BasicOutput::BasicOutput(const wchar_t* name, std::uint8_t media) : MoveRotateEffect(name, EffectKind::Output, media)
{
    positionGroup = &position;
    sizeItem = &zoom;
    rotationItem = &rotationZ;
    rotationGroup = &rotation;
}

BasicOutput::~BasicOutput() = default;

Render::RenderVideoTargetObjectView BasicOutput::getOutputView(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::BasicOutput::getOutputView");
}

void BasicOutput::outputVideo(Render::RenderVideoTargetObject&, Media::RenderBuffer&,
                              std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BasicOutput::outputVideo");
}

}  // namespace Effect
