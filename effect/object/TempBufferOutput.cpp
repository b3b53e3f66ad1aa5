#include "effect/object/TempBufferOutput.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "render/RenderVideoTargetObject.h"
#include "render/ResourceCache.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"outputVideo", true}, {"getOutputView", true}};
constexpr OperationTable kOperations{"Effect::TempBufferOutput", kRows};

}  // namespace

TempBufferOutput::TempBufferOutput() : EffectBase(L"仮想バッファ出力", EffectKind::Output, EffectMedia::Video)
{
    declareOperations(kOperations);
}

TempBufferOutput::~TempBufferOutput() = default;

void TempBufferOutput::outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer&,
                                   std::unique_ptr<Media::ResourceBuffer>&& image)
{
    if (!image || context.resourceCache == nullptr) {
        return;
    }
    const std::shared_ptr<Media::ResourceBuffer> buffer =
        context.resourceCache->getOrCreate("tempbuffer", image->width, image->height);
    // No blend state given: the copy replaces what the buffer held, transparent pixels too.
    Resource::ShaderResources::get().set->copyShader.draw(*buffer, *image, nullptr);
    context.pixelExact = true;
}

Render::RenderVideoTargetObjectView TempBufferOutput::getOutputView(Render::RenderVideoTargetObject& context)
{
    Render::RenderVideoTargetObjectView view = context.view;
    view.resetPlacement();
    return view;
}

std::shared_ptr<EffectBase> TempBufferOutput::create()
{
    return std::make_shared<TempBufferOutput>();
}

}  // namespace Effect
