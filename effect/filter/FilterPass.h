#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <regex>

namespace Media {
class ComputeShader;
class PixelShader;
class ResourceBuffer;
}  // namespace Media

namespace Render {
class RenderVideoTargetObject;
}  // namespace Render

namespace Platform::Gpu {
class BlendState;
class Buffer;
}  // namespace Platform::Gpu

namespace Effect {

// Loads the built-in shader compiled from shaders/<name>.ps.hlsl (or .cs.hlsl) into a
// filter's CommonResource; raises as the device refuses.
void loadFilterShader(Media::PixelShader& shader, const char* name);
void loadFilterShader(Media::ComputeShader& shader, const char* name);
// Whether the Direct3D service exists: it always does in the program; a registry
// without one (headless tools and tests) builds no CommonResource, as the shader set does.
bool filterResourcesAvailable();
// Raises when a filter without its CommonResource is asked to draw.
void requireFilterResource(const void* resource, const char* place);
// Shaders CommonResources loaded in this process: instances that share one load none.
std::uint64_t filterShadersLoaded();

// A pass with at most 16 constant bytes (the rest zero) in the built-in set's shared buffer,
// drawn from texture0 (and texture1 at slot 1) into target, blended when blend is given.
// Nothing is consumed.
void sharedPass(Media::ResourceBuffer& target, Media::PixelShader& shader, const void* constants, std::size_t size,
                Media::ResourceBuffer& texture0, Media::ResourceBuffer* texture1 = nullptr,
                const std::shared_ptr<Platform::Gpu::BlendState>& blend = nullptr);

// The replace idiom: a new width x height buffer drawn from image through shader with
// at most 16 constant bytes in the built-in set's shared buffer; image is destroyed.
std::unique_ptr<Media::ResourceBuffer> replacePass(std::unique_ptr<Media::ResourceBuffer>&& image,
                                                   Media::PixelShader& shader, const void* constants,
                                                   std::size_t size, std::uint32_t width, std::uint32_t height);

// A pass through a filter's own constant buffer: data is copied whole into constant and drawn
// from texture0 (and diffmap as texture 1) into target. Nothing is consumed.
void constantPass(Media::ResourceBuffer& target, Media::PixelShader& shader,
                  const std::shared_ptr<Platform::Gpu::Buffer>& constant, const void* data,
                  Media::ResourceBuffer& texture0, Media::ResourceBuffer* diffmap = nullptr,
                  const std::shared_ptr<Platform::Gpu::BlendState>& blend = nullptr);

// A compute pass through a filter's own constant buffer: data is copied whole into constant;
// texture0 (and texture1 at slot 1) are read and target is written as image 0 by groupsX x groupsY
// groups. Nothing is consumed.
void computePass(Media::ResourceBuffer& target, Media::ComputeShader& shader,
                 const std::shared_ptr<Platform::Gpu::Buffer>& constant, const void* data,
                 Media::ResourceBuffer& texture0, Media::ResourceBuffer* texture1, std::uint32_t groupsX,
                 std::uint32_t groupsY);

// The object's local time in seconds: the context's time less the object's start frame, in the
// scene's frame duration (1 / 30 without a scene).
double localSeconds(const Render::RenderVideoTargetObject& context);

// Y, U, V of channels 0..1, the coefficients of the colour filters and keys.
struct Yuv {
    float y;
    float u;
    float v;
};
Yuv yuvOf(float r, float g, float b);

// Numbered image files: prefix, frame digits, extension.
const std::wregex& imageSequencePattern();

}  // namespace Effect
