/*
 * Runs the small GPU passes that light effects are composed of, using one shader set and one
 * constant buffer held by the global ShaderResources. Image passes go through draw, while fill
 * covers solid colours; offsetCopy and addCentred only work out an offset before ending in draw.
 * extract chains draw and fill into a new buffer that the caller owns. Because the constant buffer
 * is shared, its contents count only for the pass they were written for.
 */
#include "effect/filter/LightPass.h"

#include "effect/filter/FilterPass.h"
#include "effect/item/EffectItemColor.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"

namespace Effect::LightPass {

namespace {

Resource::ShaderResources& resources()
{
    return Resource::ShaderResources::get();
}

}  // namespace

std::shared_ptr<Platform::Gpu::BlendState> state(Blend blend)
{
    return resources().blendStates.state(blend);
}

void draw(Media::ResourceBuffer& target, Media::PixelShader& shader, const void* constants,
          Media::ResourceBuffer& source, Blend blend, Media::ResourceBuffer* second)
{
    auto& shared = resources();
    constantPass(target, shader, shared.set->sharedConstantBuffer, constants, source, second,
                 shared.blendStates.state(blend));
}

void fill(Media::ResourceBuffer& target, const float color[4], Blend blend)
{
    auto& shared = resources();
    auto& d3d = Media::Direct3DService::Get();
    // With no source image, fill updates the shared buffer itself. The scope has to span both the
    // update and the draw, or another user of the buffer could replace the colour in between.
    Platform::Gpu::ContextScope scope(*d3d.device);
    d3d.context->updateSubresource(shared.set->sharedConstantBuffer, color);
    shared.set->fillColorShader.draw(target, shared.set->sharedConstantBuffer, shared.blendStates.state(blend));
}

void offsetCopy(Media::ResourceBuffer& target, Media::ResourceBuffer& source, std::int32_t x0, std::int32_t y0,
                Blend blend)
{
    const std::int32_t offset[4] = {x0, y0, 0, 0};
    draw(target, resources().set->copyOffsetShader, offset, source, blend);
}

std::int32_t centreOffset(std::uint32_t from, std::uint32_t to)
{
    // The casts precede the subtraction because unsigned sizes would wrap. From 100 to 160 gives
    // -30, so target x 30 takes source x 0; from 160 to 100 gives 30, which crops 30 texels on the
    // left.
    return (static_cast<std::int32_t>(from) - static_cast<std::int32_t>(to)) / 2;
}

void addCentred(Media::ResourceBuffer& target, Media::ResourceBuffer& source)
{
    if (source.width == target.width && source.height == target.height) {
        const std::int32_t none[4] = {};
        draw(target, resources().set->copyShader, none, source, AddLayer);
        return;
    }
    offsetCopy(target, source, centreOffset(source.width, target.width), centreOffset(source.height, target.height),
               AddLayer);
}

std::unique_ptr<Media::ResourceBuffer> extract(Media::ResourceBuffer& image, float threshold, float gain,
                                               const EffectItemColor& tint,
                                               const Render::RenderVideoTargetObject& context)
{
    // The extraction writes every texel: the storage needs no clear.
    auto light = std::make_unique<Media::ResourceBuffer>(image.width, image.height,
                                                         Media::Direct3DService::Get().pixelFormat,
                                                         Media::ResourceBuffer::Overwritten{});
    const float bright[4] = {threshold, gain, gain, 0.0f};
    draw(*light, resources().set->brightPassShader, bright, image, Replace);
    if (!tint.unset) {
        const Media::ColorF c = tint.getColor(&context);
        const float color[4] = {c.r, c.g, c.b, 1.0f};
        // Alpha 1 times the destination alpha keeps the light's alpha, while its colours give way
        // to the tint: red 0.5 where alpha is 0.4 leaves red 0.2.
        fill(*light, color, Tint);
    }
    return light;
}

}  // namespace Effect::LightPass
