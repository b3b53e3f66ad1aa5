#include "effect/object/TempBufferOutput.h"

#include "effect/NotBuilt.h"

namespace Effect {

TempBufferOutput::TempBufferOutput() : EffectBase(L"仮想バッファ出力", EffectKind::Output, EffectMedia::Video) {}

TempBufferOutput::~TempBufferOutput() = default;

void TempBufferOutput::outputVideo(Render::RenderVideoTargetObject&, Media::RenderBuffer&,
                                   std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::TempBufferOutput::outputVideo");
}

Render::RenderVideoTargetObjectView TempBufferOutput::getOutputView(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::TempBufferOutput::getOutputView");
}

std::shared_ptr<EffectBase> TempBufferOutput::create()
{
    return std::make_shared<TempBufferOutput>();
}

}  // namespace Effect
