#include "effect/object/FrameLoad.h"

#include "effect/OperationTable.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"inputVideo", true}};
constexpr OperationTable kOperations{"Effect::FrameLoad", kRows};

}  // namespace

FrameLoad::FrameLoad() : EffectBase(L"フレームバッファ", EffectKind::Input, EffectMedia::Video)
{
    declareOperations(kOperations);
}

FrameLoad::~FrameLoad() = default;

std::unique_ptr<Media::ResourceBuffer> FrameLoad::inputVideo(Render::RenderVideoTargetObject& context)
{
    Media::RenderBuffer* frame = context.view.target;
    if (frame == nullptr) {
        return nullptr;
    }
    // Without the alpha channel the copy goes through the shader that makes it opaque.
    std::unique_ptr<Media::ResourceBuffer> image = frame->copyToResourceBuffer(keepAlpha.value);
    if (clearFrame.value) {
        const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        Platform::Gpu::ContextScope scope(*frame->Direct3D.device);
        frame->Direct3D.context->clearRenderTargetView(frame->createRenderTargetView(), transparent);
    }
    return image;
}

std::shared_ptr<EffectBase> FrameLoad::create()
{
    return std::make_shared<FrameLoad>();
}

}  // namespace Effect
