/*
 * Holds what filters share for loading built-in shaders and running GPU passes. The passes write
 * their constants and then draw or dispatch inside one ContextScope, because the constant buffers
 * are shared. sharedPass uses the built-in set's buffer, while constantPass and computePass use
 * one given by the caller; replacePass wraps sharedPass to swap an image for a newly drawn one.
 * The remaining functions give object-local time, luma with chroma, and the pattern for numbered
 * files.
 */
#include "effect/filter/FilterPass.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/Exception.h"
#include "core/Singleton.h"
#include "media/ComputeShader.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "shaders/BuiltinShader.h"

namespace Effect {

namespace {

std::atomic<std::uint64_t> shadersLoaded{0};

const Shaders::BuiltinShader& builtin(const char* name)
{
    const Shaders::BuiltinShader* shader = Shaders::findBuiltinShader(name);
    if (!shader) {
        // A build that lost a shader file; the registration of the filter fails.
        throw std::runtime_error(std::string("built-in shader missing: ") + name);
    }
    return *shader;
}

}  // namespace

void loadFilterShader(Media::PixelShader& shader, const char* name)
{
    const auto& b = builtin(name);
    shader.loadFromMemory(b.blob, b.size);
    // Counted after the load, so one that throws leaves the total unchanged.
    ++shadersLoaded;
}

void loadFilterShader(Media::ComputeShader& shader, const char* name)
{
    const auto& b = builtin(name);
    shader.loadFromMemory(b.blob, b.size);
    ++shadersLoaded;
}

bool filterResourcesAvailable()
{
    return System::Singleton<Media::Direct3DService>::getInstance() != nullptr;
}

// Takes an untyped pointer so that filters can pass resources of unrelated types.
void requireFilterResource(const void* resource, const char* place)
{
    if (!resource) {
        throw System::makeException(place, "CommonResource not created.");
    }
}

std::uint64_t filterShadersLoaded()
{
    return shadersLoaded.load();
}

void sharedPass(Media::ResourceBuffer& target, Media::PixelShader& shader, const void* constants, std::size_t size,
                Media::ResourceBuffer& texture0, Media::ResourceBuffer* texture1,
                const std::shared_ptr<Platform::Gpu::BlendState>& blend)
{
    // The built-in shader set and the Direct3D service must exist before a shared pass.
    Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
    auto& d3d = Media::Direct3DService::Get();
    // The shared constants are safe only inside the scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    // The block still holds the previous caller's bytes. Zeroing it first means that a shader
    // reading beyond size sees 0; the copy is cut at the block's own size.
    std::memset(set.sharedConstantData, 0, sizeof set.sharedConstantData);
    if (constants) {
        std::memcpy(set.sharedConstantData, constants, std::min(size, sizeof set.sharedConstantData));
    }
    d3d.context->updateSubresource(set.sharedConstantBuffer, set.sharedConstantData);
    if (texture1 == nullptr) {
        shader.draw(target, texture0, set.sharedConstantBuffer, blend);
        return;
    }
    // The two-texture draw takes no constant buffer, so it is bound to slot 0 beforehand.
    d3d.context->psSetConstantBuffer(0, set.sharedConstantBuffer);
    shader.draw(target, texture0, *texture1, blend);
}

std::unique_ptr<Media::ResourceBuffer> replacePass(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                   Media::PixelShader& shader, const void* constants,
                                                   std::size_t size, std::uint32_t width, std::uint32_t height)
{
    auto out = std::make_unique<Media::ResourceBuffer>(width, height);
    sharedPass(*out, shader, constants, size, *image);
    // Released after the draw has read it; the caller's pointer is null from here on.
    image.reset();
    return out;
}

void constantPass(Media::ResourceBuffer& target, Media::PixelShader& shader,
                  const std::shared_ptr<Platform::Gpu::Buffer>& constant, const void* data,
                  Media::ResourceBuffer& texture0, Media::ResourceBuffer* diffmap,
                  const std::shared_ptr<Platform::Gpu::BlendState>& blend)
{
    auto& d3d = Media::Direct3DService::Get();
    // A class's constants are shared by its instances: written and drawn inside one scope.
    Platform::Gpu::ContextScope scope(*d3d.device);
    // No size is passed, so data must point to at least as many bytes as the constant buffer
    // holds.
    d3d.context->updateSubresource(constant, data);
    if (diffmap == nullptr) {
        shader.draw(target, texture0, constant, blend);
        return;
    }
    d3d.context->psSetConstantBuffer(0, constant);
    shader.draw(target, texture0, *diffmap, blend);
}

void computePass(Media::ResourceBuffer& target, Media::ComputeShader& shader,
                 const std::shared_ptr<Platform::Gpu::Buffer>& constant, const void* data,
                 Media::ResourceBuffer& texture0, Media::ResourceBuffer* texture1, std::uint32_t groupsX,
                 std::uint32_t groupsY)
{
    // Views are made on demand, so a texture that was so far just a render target can be read
    // here.
    for (Media::ResourceBuffer* texture : {&texture0, texture1}) {
        if (texture != nullptr && !texture->shaderResourceView) {
            texture->createShaderResourceView();
        }
    }
    auto& d3d = Media::Direct3DService::Get();
    Platform::Gpu::ContextScope scope(*d3d.device);
    auto& context = *d3d.context;
    context.updateSubresource(constant, data);
    context.csSetConstantBuffer(0, constant);
    context.csSetShaderResource(0, texture0.shaderResourceView);
    if (texture1 != nullptr) {
        context.csSetShaderResource(1, texture1->shaderResourceView);
    }
    d3d.setComputeUnorderedAccessView(0, target);
    // Bindings outlast a dispatch, and Direct3D 11 does not let one texture be bound for reading
    // and for unordered writing together. Clearing the slots lets a later pass read target, so it
    // is done when the dispatch throws as well.
    auto unbind = [&] {
        context.csSetShaderResource(0, nullptr);
        if (texture1 != nullptr) {
            context.csSetShaderResource(1, nullptr);
        }
        context.csSetUnorderedAccessView(0, nullptr);
    };
    try {
        shader.dispatch(groupsX, groupsY, 1);
    } catch (...) {
        unbind();
        throw;
    }
    unbind();
}

double localSeconds(const Render::RenderVideoTargetObject& context)
{
    const Edit::Scene* scene = context.scene;
    // Without a scene, or with a rate or scale that is not positive, 30 and 1 stand in, which
    // avoids a division by zero. Time 45 for an object starting at frame 15 then gives 30 * 1 / 30
    // = 1 second.
    const double rate = scene != nullptr && scene->videoRate > 0 ? scene->videoRate : 30.0;
    const double scale = scene != nullptr && scene->videoScale > 0 ? scene->videoScale : 1.0;
    const double start = context.object ? context.object->frame.start : 0.0;
    return (context.time - start) * scale / rate;
}

Yuv yuvOf(float r, float g, float b)
{
    // The weights of y add up to 1 and those of u and v to 0, so a grey of 0.5 gives y = 0.5 with
    // u and v at about 0.
    return {0.299f * r + 0.587f * g + 0.114f * b, -0.169f * r - 0.331f * g + 0.5f * b,
            0.5f * r - 0.419f * g - 0.081f * b};
}

const std::wregex& imageSequencePattern()
{
    // The digits must stand directly before the extension, and the lazy prefix leaves their whole
    // run to the second group: shot12_0034.png splits into shot12_, 0034 and .png. Being static,
    // the pattern is compiled once.
    static const std::wregex pattern(L"^(.*?)([0-9]+)(\\.[^.]+)$", std::regex::ECMAScript);
    return pattern;
}

}  // namespace Effect
