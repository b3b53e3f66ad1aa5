/*
 * Lets a model draw itself through a render context. What the model sets on its draw target, such
 * as placement, sampler and vertex list, is written straight into the context, and outputVideo
 * then passes the context's target and a texture to the context's own output. The context is held
 * by reference and changed on the way, which is why drawModel hands over a copy.
 */
#include "render/ModelDrawContext.h"

#include "core/CacheService.h"
#include "core/Singleton.h"
#include "media/ModelBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/VertexList.h"
#include "render/RenderVideoTargetObject.h"
#include "render/VramCache.h"

namespace Render {

namespace {

// Gives an empty pointer when the cache service or its VRAM cache does not exist.
std::shared_ptr<Media::ResourceBuffer> vramTexture(const std::wstring& path)
{
    auto* caches = System::Singleton<Cache::CacheService>::getInstance();
    auto* vram = caches != nullptr ? caches->getVramCache() : nullptr;
    return vram != nullptr ? vram->getImageResource(path) : nullptr;
}

// The output stage takes an image of its own; the cached texture is lent to it
// through a buffer that shares the texture and its view, so nothing is copied.
std::unique_ptr<Media::ResourceBuffer> lent(Media::ResourceBuffer& texture)
{
    // The view is created on the cached texture itself, before it is shared, so later loans of the
    // same texture find it ready.
    if (!texture.shaderResourceView) {
        texture.createShaderResourceView();
    }
    auto image = std::make_unique<Media::ResourceBuffer>(0, 0, texture.format);
    image->width = texture.width;
    image->height = texture.height;
    image->texture = texture.texture;
    image->shaderResourceView = texture.shaderResourceView;
    return image;
}

}  // namespace

// An empty source is replaced here, because calling an empty std::function in getImageResource
// would throw.
ModelDrawContext::ModelDrawContext(RenderVideoTargetObject& context, TextureSource textures)
    : context_(context), textures_(textures ? std::move(textures) : TextureSource(&vramTexture))
{
}

Media::ModelDrawTarget::Placement ModelDrawContext::getPlacement() const
{
    Placement placement;
    for (int i = 0; i < 3; ++i) {
        placement.scale[i] = context_.view.scale[i];
    }
    placement.alpha = context_.view.alpha;
    return placement;
}

void ModelDrawContext::setPlacement(const Placement& placement)
{
    for (int i = 0; i < 3; ++i) {
        context_.view.scale[i] = placement.scale[i];
    }
    context_.view.alpha = placement.alpha;
}

void ModelDrawContext::setSampler(std::shared_ptr<Platform::Gpu::SamplerState> sampler)
{
    context_.view.sampler = std::move(sampler);
}

void ModelDrawContext::setVertexList(std::shared_ptr<Media::VertexList> list)
{
    context_.vertexList = std::move(list);
}

std::shared_ptr<Media::ResourceBuffer> ModelDrawContext::getImageResource(const std::wstring& path)
{
    return textures_(path);
}

void ModelDrawContext::outputVideo(const std::shared_ptr<Media::ResourceBuffer>& texture)
{
    if (context_.view.target == nullptr) {
        return;
    }
    // A mesh without a texture is still output, with a null image.
    context_.outputVideo(*context_.view.target, texture ? lent(*texture) : nullptr);
}

// What one draw put in: the rest of a context is released with the copy that
// drawModel makes.
void ModelDrawContext::releaseDrawResources()
{
    context_.vertexList.reset();
    context_.view.sampler.reset();
}

void drawModel(const Media::ModelBuffer& model, const RenderVideoTargetObject& context)
{
    // The copy must be declared before the target, which refers to it until the draw has ended.
    RenderVideoTargetObject copy = context;
    ModelDrawContext target(copy);
    model.draw(target);
}

}  // namespace Render
