/*
 * Holds the tables of blend, rasterizer and sampler settings and turns each row into a GPU state
 * object on demand. The list constructors only store a generator per row; state(index) runs it
 * through made() at the first request and returns the kept object afterwards. A row's position is
 * its public index, and the script name lookups return those same positions, so rows can't be
 * reordered or inserted without changing the callers.
 */
#include "media/resource/ShaderStateResource.h"

#include "core/Exception.h"
#include "media/Direct3DService.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"

namespace Shader {

namespace {

// Same numbering as D3D11_BLEND; the gaps are factors the table doesn't use.
enum : std::uint32_t {
    ZERO = 1, ONE = 2, SRC_COLOR = 3, SRC_ALPHA = 5, INV_SRC_ALPHA = 6, DEST_ALPHA = 7, INV_DEST_ALPHA = 8,
    BLEND_FACTOR = 14, INV_BLEND_FACTOR = 15, SRC1_ALPHA = 18, INV_SRC1_ALPHA = 19,
};
// Same numbering as D3D11_BLEND_OP.
enum : std::uint32_t { ADD = 1, MAX = 5 };

// Colour and alpha are blended separately, each as source x src combined by op with destination x
// dest.
struct BlendRow {
    bool enable;
    std::uint32_t src, dest, op, srcAlpha, destAlpha, opAlpha;
};

// Row 0 expects premultiplied colour: red 0.5 with alpha 0.5 over opaque blue gives red 0.5, blue
// 0 + 1 x 0.5 = 0.5 and alpha 0.5 + 1 x 0.5 = 1. Row 4 turns blending off, so the source replaces
// the destination. Row 8 multiplies the destination by the source alpha, and row 12 adds colour
// while alpha combines as in row 0. SRC1 rows need a pixel shader that writes a second output, and
// BLEND_FACTOR rows depend on the factor set on the context at draw time. An alpha pair of ZERO,
// ONE leaves the destination alpha unchanged.
const BlendRow kBlendRows[BlendStateList::kCount] = {
    {true, ONE, INV_SRC_ALPHA, ADD, ONE, INV_SRC_ALPHA, ADD},
    {true, INV_DEST_ALPHA, ONE, ADD, INV_DEST_ALPHA, ONE, ADD},
    {true, SRC_ALPHA, INV_SRC_ALPHA, ADD, ONE, INV_SRC_ALPHA, ADD},
    {true, DEST_ALPHA, INV_SRC_ALPHA, ADD, ZERO, ONE, ADD},
    {false, ZERO, ZERO, ADD, ZERO, ZERO, ADD},
    {true, INV_SRC1_ALPHA, SRC1_ALPHA, ADD, INV_SRC1_ALPHA, SRC1_ALPHA, ADD},
    {true, SRC1_ALPHA, INV_SRC1_ALPHA, ADD, SRC1_ALPHA, INV_SRC1_ALPHA, ADD},
    {true, INV_SRC1_ALPHA, ZERO, ADD, INV_SRC1_ALPHA, ZERO, ADD},
    {true, ZERO, SRC_ALPHA, ADD, ZERO, SRC_ALPHA, ADD},
    {true, ZERO, INV_SRC_ALPHA, ADD, ZERO, INV_SRC_ALPHA, ADD},
    {true, ZERO, SRC_ALPHA, ADD, ONE, ZERO, ADD},
    {true, ZERO, SRC_COLOR, ADD, ZERO, ONE, ADD},
    {true, ONE, ONE, ADD, ONE, INV_SRC_ALPHA, ADD},
    {true, ONE, ONE, ADD, INV_DEST_ALPHA, ONE, ADD},
    {true, BLEND_FACTOR, ONE, ADD, BLEND_FACTOR, INV_SRC_ALPHA, ADD},
    {true, DEST_ALPHA, ZERO, ADD, DEST_ALPHA, ZERO, ADD},
    {true, ONE, ONE, MAX, ONE, ONE, MAX},
    {true, ZERO, SRC_ALPHA, ADD, ZERO, ONE, ADD},
    {true, ONE, ONE, ADD, ONE, ONE, ADD},
    {true, DEST_ALPHA, ONE, ADD, ZERO, ONE, ADD},
    {true, BLEND_FACTOR, INV_BLEND_FACTOR, ADD, BLEND_FACTOR, INV_BLEND_FACTOR, ADD},
    {true, INV_BLEND_FACTOR, BLEND_FACTOR, ADD, INV_BLEND_FACTOR, BLEND_FACTOR, ADD},
};

// Fill 3 solid, 2 wireframe; cull 1 none, 3 back.
const std::uint32_t kRasterizerRows[RasterizerStateList::kCount][2] = {{3, 1}, {3, 3}, {2, 1}};

// D3D11_FILTER values: linear for minification, magnification and mip levels, or point for all
// three.
enum : std::uint32_t { LINEAR = 0x15, POINT = 0 };
// Same numbering as D3D11_TEXTURE_ADDRESS_MODE.
enum : std::uint32_t { WRAP = 1, MIRROR = 2, CLAMP = 3, BORDER = 4 };

// border fills all four channels of the border colour, and matters only on an axis addressed with
// BORDER.
struct SamplerRow {
    std::uint32_t filter, u, v, w;
    float border;
};

// Outside the picture, a border of 0 reads as transparent black and the last row's 1 as opaque
// white. Row 4 mirrors along u only and uses the border on v and w.
const SamplerRow kSamplerRows[SamplerStateList::kCount] = {
    {LINEAR, BORDER, BORDER, BORDER, 0.0f}, {LINEAR, CLAMP, CLAMP, CLAMP, 0.0f},
    {LINEAR, WRAP, WRAP, WRAP, 0.0f},       {LINEAR, MIRROR, MIRROR, MIRROR, 0.0f},
    {LINEAR, MIRROR, BORDER, BORDER, 0.0f}, {POINT, BORDER, BORDER, BORDER, 0.0f},
    {POINT, CLAMP, CLAMP, CLAMP, 0.0f},     {LINEAR, BORDER, BORDER, BORDER, 1.0f},
};

// Creates the entry's state if it has none yet, holding the context scope while the generator
// runs. Later calls skip the scope and return another shared reference, so a caller's state stays
// alive for as long as it is held.
template <class T>
std::shared_ptr<T> made(Media::ComResource<T>& entry)
{
    if (!entry.resource) {
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        entry.createResource();
    }
    return entry.resource;
}

}  // namespace

// Each generator keeps its own copy of the row and asks for the device only when it runs, so the
// list can be constructed before there is a device.
BlendStateList::BlendStateList()
{
    for (std::size_t i = 0; i < kCount; ++i) {
        entries[i] = Media::ComResource<Platform::Gpu::BlendState>(
            [row = kBlendRows[i]](std::shared_ptr<Platform::Gpu::BlendState>* out) {
                Platform::Gpu::BlendDesc desc;
                desc.enable = row.enable;
                desc.srcBlend = row.src;
                desc.destBlend = row.dest;
                desc.blendOp = row.op;
                desc.srcBlendAlpha = row.srcAlpha;
                desc.destBlendAlpha = row.destAlpha;
                desc.blendOpAlpha = row.opAlpha;
                // All four channels are written; rows that preserve a channel do it through their
                // factors.
                desc.writeMask = 0xF;
                System::checkHResult(Media::Direct3DService::Get().device->createBlendState(desc, *out),
                                     "Direct3DService::Get().device->createBlendState",
                                     "Shader::BlendStateList::{ctor}::generator");
            });
    }
}

// at() throws std::out_of_range for an index past the table instead of reading beyond it.
std::shared_ptr<Platform::Gpu::BlendState> BlendStateList::state(std::size_t index)
{
    return made(entries.at(index));
}

std::size_t BlendStateList::indexOfScriptName(const std::string& name)
{
    if (name == "draw") {
        return 0;
    }
    if (name == "copy") {
        return 4;
    }
    if (name == "mask") {
        return 8;
    }
    if (name == "add") {
        return 12;
    }
    throw System::makeException("Shader::BlendStateList::indexOfScriptName", "invalid shader blend mode");
}

RasterizerStateList::RasterizerStateList()
{
    for (std::size_t i = 0; i < kCount; ++i) {
        entries[i] = Media::ComResource<Platform::Gpu::RasterizerState>(
            [fill = kRasterizerRows[i][0], cull = kRasterizerRows[i][1]](
                std::shared_ptr<Platform::Gpu::RasterizerState>* out) {
                Platform::Gpu::RasterizerDesc desc;
                desc.fillMode = fill;
                desc.cullMode = cull;
                // Clockwise triangles count as front faces, so row 1, which culls the back, drops
                // those that appear counter-clockwise on the target.
                desc.frontCounterClockwise = false;
                desc.scissorEnable = false;
                System::checkHResult(Media::Direct3DService::Get().device->createRasterizerState(desc, *out),
                                     "Direct3DService::Get().device->createRasterizerState",
                                     "Shader::RasterizerStateList::{ctor}::generator");
            });
    }
}

std::shared_ptr<Platform::Gpu::RasterizerState> RasterizerStateList::state(std::size_t index)
{
    return made(entries.at(index));
}

SamplerStateList::SamplerStateList()
{
    for (std::size_t i = 0; i < kCount; ++i) {
        entries[i] = Media::ComResource<Platform::Gpu::SamplerState>(
            [row = kSamplerRows[i]](std::shared_ptr<Platform::Gpu::SamplerState>* out) {
                Platform::Gpu::SamplerDesc desc;
                desc.filter = row.filter;
                desc.addressU = row.u;
                desc.addressV = row.v;
                desc.addressW = row.w;
                // Only anisotropic filters read this, and no row uses one.
                desc.maxAnisotropy = 0;
                for (float& c : desc.borderColor) {
                    c = row.border;
                }
                System::checkHResult(Media::Direct3DService::Get().device->createSamplerState(desc, *out),
                                     "Direct3DService::Get().device->createSamplerState",
                                     "Shader::SamplerStateList::{ctor}::generator");
            });
    }
}

std::shared_ptr<Platform::Gpu::SamplerState> SamplerStateList::state(std::size_t index)
{
    return made(entries.at(index));
}

// A name's position in the array is its sampler row, so "dot" gives 5, the point filter with a
// border.
std::size_t SamplerStateList::indexOfScriptName(const std::string& name)
{
    // The null keeps "dot" aligned with row 5, as row 4 has no script name. The loop must test for
    // it, since comparing a std::string with a null pointer is undefined.
    static const char* const names[] = {"clip", "clamp", "loop", "mirror", nullptr, "dot"};
    for (std::size_t i = 0; i < 6; ++i) {
        if (names[i] && name == names[i]) {
            return i;
        }
    }
    throw System::makeException("Shader::SamplerStateList::indexOfScriptName", "invalid shader sampler type");
}

}  // namespace Shader

namespace Resource {

// The three pointers are set together or are all null. They point into the service's
// ShaderResources and are valid only while it lives.
ShaderStateResource::ShaderStateResource()
{
    ShaderResources* resources = ShaderResources::find();
    SamplerState = resources ? &resources->samplerStates : nullptr;
    BlendState = resources ? &resources->blendStates : nullptr;
    RasterizerState = resources ? &resources->rasterizerStates : nullptr;
}

}  // namespace Resource
