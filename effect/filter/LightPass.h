#pragma once

// The passes the light filters share: light extraction and tinting, solid colour and offset
// copies of the built-in set, each through one entry of the shared blend list.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Media {
class PixelShader;
class ResourceBuffer;
}  // namespace Media

namespace Platform::Gpu {
class BlendState;
}  // namespace Platform::Gpu

namespace Render {
class RenderVideoTargetObject;
}  // namespace Render

namespace Effect {

class EffectItemColor;

namespace LightPass {

// Entries of the shared blend list.
enum Blend : std::size_t {
    Over = 0,        // premultiplied source over
    Replace = 4,     // no blending
    Multiply = 8,    // destination x source alpha
    AddLayer = 12,   // colours added, alpha source + destination x (1 - source alpha)
    AddImage = 13,   // colours added, alpha source x (1 - destination alpha) + destination
    Tint = 15,       // source x destination alpha
    AddOpaque = 19,  // colour source x destination alpha + destination, alpha kept
};

// The blend state of an entry.
std::shared_ptr<Platform::Gpu::BlendState> state(Blend blend);
// A pass with 16 constant bytes in the built-in set's shared buffer, from source (and second at slot 1)
// into target.
void draw(Media::ResourceBuffer& target, Media::PixelShader& shader, const void* constants,
          Media::ResourceBuffer& source, Blend blend, Media::ResourceBuffer* second = nullptr);
// The solid colour over all of target.
void fill(Media::ResourceBuffer& target, const float color[4], Blend blend);
// target(x, y) takes source(x + x0, y + y0), 0 outside.
void offsetCopy(Media::ResourceBuffer& target, Media::ResourceBuffer& source, std::int32_t x0, std::int32_t y0,
                Blend blend);
// source centred on target (a larger one cropped) and added as a layer; a same-sized one is copied plainly.
void addCentred(Media::ResourceBuffer& target, Media::ResourceBuffer& source);
// Half the difference of two sizes, toward zero.
std::int32_t centreOffset(std::uint32_t from, std::uint32_t to);

// The light above threshold of image at gain, as large as image, tinted by the colour item when it is set.
std::unique_ptr<Media::ResourceBuffer> extract(Media::ResourceBuffer& image, float threshold, float gain,
                                               const EffectItemColor& tint,
                                               const Render::RenderVideoTargetObject& context);

}  // namespace LightPass

}  // namespace Effect
