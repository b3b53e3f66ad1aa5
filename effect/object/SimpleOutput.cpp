#include "effect/object/SimpleOutput.h"

#include "effect/NotBuilt.h"

namespace Effect {

SimpleOutput::SimpleOutput() : EffectBase(L"基本出力", EffectKind::Output, EffectMedia::Video) {}

SimpleOutput::~SimpleOutput() = default;

void SimpleOutput::outputVideo(Render::RenderVideoTargetObject&, Media::RenderBuffer&,
                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::SimpleOutput::outputVideo");
}

Render::RenderVideoTargetObjectView SimpleOutput::getOutputView(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::SimpleOutput::getOutputView");
}

std::shared_ptr<EffectBase> SimpleOutput::create()
{
    return std::make_shared<SimpleOutput>();
}

}  // namespace Effect
