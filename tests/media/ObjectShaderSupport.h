/*
 * Takes an object shader test from preset input to checked output. A test fills the constant data
 * of the shared shader set, makes a target with frame() and preset(), binds it, draws, unbinds it
 * and reads it back as an Image. Because that constant data is shared, a test sets it up afresh,
 * and drawVertices uploads it at the moment of the draw. The sampling and blend references compute
 * the expected pixels on the CPU for expectPixelNear to compare. Matrices are kept in double
 * precision for row vectors and are transposed only when written to a constant buffer.
 */
#pragma once

// Test support for the 3D object shaders: frames with preset auxiliary buffers,
// read-backs of every buffer format, one draw through a shader set the way the vertex lists
// bind it, and CPU references of the sampling and the blend formula.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ShaderTestSupport.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/VertexBufferCommon.h"
#include "media/VertexRecord.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "shaders/BuiltinShader.h"

namespace ObjectTest {

using ShaderTest::Image;
using ShaderTest::Pixel;

// The result of shared() is dropped: the call is there so that the shared test resources exist
// before the service is used.
inline Media::Direct3DService& d3d()
{
    ShaderTest::shared();
    return Media::Direct3DService::Get();
}

// Every texel of a texture as four floats (missing channels 0), whatever its format.
inline Image readTexture(const std::shared_ptr<Platform::Gpu::Texture>& texture)
{
    // The texture is copied whole into a staging texture of the same description, which the CPU
    // can map. The checks are EXPECT and not ASSERT because a fatal check needs a function that
    // returns void.
    auto& service = d3d();
    Platform::Gpu::ContextScope scope(*service.device);
    const auto& desc = texture->desc();
    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
    EXPECT_GE(service.device->createStagingTexture(desc, staging), 0);
    EXPECT_GE(service.context->copyResource(staging, texture), 0);
    Platform::Gpu::MappedSubresource mapped;
    EXPECT_GE(service.context->map(staging, mapped), 0);
    Image image;
    image.width = static_cast<int>(desc.width);
    image.height = static_cast<int>(desc.height);
    // Starting from zero is what leaves the missing channels at 0: the r32f branch writes one
    // float of the texel and the rg32f branch two.
    image.pixels.assign(desc.width * desc.height, Pixel{0, 0, 0, 0});
    for (int y = 0; y < image.height; ++y) {
        // Rows are found by the mapped pitch, which may be larger than width times texel size.
        // Walking the data as one packed block would then shift each row against the one above.
        const auto* row = static_cast<const std::uint8_t*>(mapped.data) + static_cast<std::size_t>(y) * mapped.rowPitch;
        for (int x = 0; x < image.width; ++x) {
            Pixel& p = image(x, y);
            if (desc.format == Platform::Gpu::kFormatRgba16Float) {
                std::uint16_t h[4];
                std::memcpy(h, row + x * 8, 8);
                for (int c = 0; c < 4; ++c) {
                    p[static_cast<std::size_t>(c)] = ShaderTest::fromHalf(h[c]);
                }
            } else if (desc.format == Platform::Gpu::kFormatR32Float) {
                std::memcpy(&p[0], row + x * 4, 4);
            } else if (desc.format == Platform::Gpu::kFormatRg32Float) {
                std::memcpy(&p[0], row + x * 8, 8);
            } else {
                // The failure is reported for each texel of such a texture, and the image stays
                // zero.
                ADD_FAILURE() << "format " << desc.format << " not read";
            }
        }
    }
    // The texels are read through the mapped pointer, so the unmap has to follow the last row.
    service.context->unmap(staging);
    return image;
}

// Needs a buffer whose texture has been made, since readTexture looks at the texture's description
// at once.
inline Image readBack(Media::ResourceBuffer& buffer)
{
    return readTexture(buffer.texture);
}

inline Image readBack(Media::RenderBuffer& buffer)
{
    return readTexture(buffer.texture);
}

// Overwrites a texture with the image's texels in its own format (half floats, r32f or rg32f).
inline void preset(const std::shared_ptr<Platform::Gpu::Texture>& texture, const Image& image)
{
    // The texels are packed into bytes, become the initial data of a temporary buffer of the same
    // size and format, and are copied over the texture. The image must have the texture's size,
    // because the packed rows are measured by the texture's width.
    auto& service = d3d();
    const auto& desc = texture->desc();
    Media::ResourceBuffer source(desc.width, desc.height, desc.format);
    std::vector<std::uint8_t> bytes;
    // Eight bytes fit both four half floats and two 32-bit floats, so only r32f lowers this value.
    std::uint32_t texelSize = 8;
    for (const Pixel& p : image.pixels) {
        if (desc.format == Platform::Gpu::kFormatRgba16Float) {
            for (float c : p) {
                const std::uint16_t h = ShaderTest::toHalf(c);
                bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&h),
                             reinterpret_cast<const std::uint8_t*>(&h) + 2);
            }
        } else {
            texelSize = desc.format == Platform::Gpu::kFormatR32Float ? 4 : 8;
            // Takes the first one or two channels of the pixel; the others have no place in these
            // formats and are dropped.
            bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(p.data()),
                         reinterpret_cast<const std::uint8_t*>(p.data()) + texelSize);
        }
    }
    // Rows are packed without padding, so the row pitch is width times texel size: 32 bytes for
    // four texels of half-float colour, 16 for four texels of r32f.
    const Platform::Gpu::SubresourceData data{bytes.data(), desc.width * texelSize, 0};
    source.createTexture2D(&data);
    Platform::Gpu::ContextScope scope(*service.device);
    // A fatal failure here returns from preset alone; the calling test goes on.
    ASSERT_GE(service.context->copyResource(texture, source.texture), 0);
}

inline Image filled(int width, int height, const Pixel& value)
{
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width * height), value);
    return image;
}

// Texels as given, not quantised to half floats (for the 32-bit float buffers).
template <class Texel>
Image exact(int width, int height, const Texel& texel)
{
    Image image = filled(width, height, {0, 0, 0, 0});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image(x, y) = texel(x, y);
        }
    }
    return image;
}

// A frame of the frame format with its texture made and every texel set.
inline std::unique_ptr<Media::RenderBuffer> frame(const Image& content)
{
    // Called for its effect: the service is there before the buffer is made.
    d3d();
    auto buffer = std::make_unique<Media::RenderBuffer>(Platform::Gpu::kFormatRgba16Float, 1, 0);
    buffer->createTexture2D(static_cast<std::uint32_t>(content.width), static_cast<std::uint32_t>(content.height));
    // preset reads the texture's description, so createTexture2D must have run first.
    preset(buffer->texture, content);
    return buffer;
}

// A row-major 4 x 4 matrix for row vectors: v' = v x M.
using Matrix = std::array<std::array<double, 4>, 4>;

inline Matrix identity()
{
    Matrix m{};
    for (int i = 0; i < 4; ++i) {
        m[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0;
    }
    return m;
}

// With row vectors the left factor acts first: multiply(a, b) moves a point by a and then by b.
inline Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = 0; j < 4; ++j) {
            for (std::size_t k = 0; k < 4; ++k) {
                m[i][j] += a[i][k] * b[k][j];
            }
        }
    }
    return m;
}

// The result keeps its w. A caller that wants a screen position divides by out[3] itself.
inline std::array<double, 4> apply(const std::array<double, 4>& v, const Matrix& m)
{
    std::array<double, 4> out{};
    for (std::size_t j = 0; j < 4; ++j) {
        for (std::size_t i = 0; i < 4; ++i) {
            out[j] += v[i] * m[i][j];
        }
    }
    return out;
}

// The constant buffer stores rows as registers: a row-vector transform M goes in as transpose(M).
inline void storeTransposed(float out[4][4], const Matrix& m)
{
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = 0; j < 4; ++j) {
            // The offset -1 that pixelsToClip keeps at m[3][0] lands in out[0][3], so register 0
            // dotted with (x, y, z, 1) gives 2x / W - 1.
            out[i][j] = static_cast<float>(m[j][i]);
        }
    }
}

// Pixel coordinates of a width x height frame (y down, origin at the top-left corner) to clip
// space, z kept: x' = 2x / W - 1, y' = 1 - 2y / H.
inline Matrix pixelsToClip(int width, int height)
{
    Matrix m{};
    // For a width of 48, x = 0 gives -1, x = 24 gives 0 and x = 48 gives 1.
    m[0][0] = 2.0 / width;
    // The minus sign turns y over: for a height of 48, y = 0 gives 1, the top of clip space, and y
    // = 48 gives -1.
    m[1][1] = -2.0 / height;
    m[2][2] = 1.0;
    // This row is multiplied by the incoming w, so the matrix also works after a perspective step:
    // x' = 2x / W - w, which becomes 2(x / w) / W - 1 after the divide.
    m[3][0] = -1.0;
    m[3][1] = 1.0;
    m[3][3] = 1.0;
    return m;
}

// What the draw binds besides the set's shaders.
struct DrawInputs {
    // The pointers are borrowed, so the buffers must outlive the draw. Null skips the binding, and
    // the slot is then empty because drawVertices clears slots 0 and 1 after each draw.
    Media::ResourceBuffer* texture = nullptr;      // t0 of the textured shaders
    Media::ResourceBuffer* frameCopy = nullptr;    // t1: the copy of the target the blend modes read
    std::size_t samplerIndex = 0;                  // sampler list entry bound at s0
    // With entry 4 nothing is mixed in after the shader, so a mode that needs the old colour has
    // to read it from frameCopy.
    std::size_t blendIndex = 4;                    // blend list entry (4: the output replaces the target)
    // The normal test draws a back face with entry 0 and expects it to be written, so entry 0 must
    // not cull.
    std::size_t rasterizerIndex = 0;
};

// The vertex and pixel shader of set 0 to 3 for textured or coloured records.
struct ShaderPair {
    // Both pointers lead into the shared shader set and are not owned.
    Media::VertexShader* vertex;
    Media::PixelShader* pixel;
};

inline ShaderPair setOf(int set, bool textured)
{
    auto& s = ShaderTest::set();
    switch (set) {
    case 0: return textured ? ShaderPair{&s.uvPlainVertexShader, &s.uvPlainPixelShader}
                            : ShaderPair{&s.colorPlainVertexShader, &s.colorPlainPixelShader};
    case 1: return textured ? ShaderPair{&s.uvDepthVertexShader, &s.uvDepthPixelShader}
                            : ShaderPair{&s.colorDepthVertexShader, &s.colorDepthPixelShader};
    case 2: return textured ? ShaderPair{&s.uvNormalVertexShader, &s.uvNormalPixelShader}
                            : ShaderPair{&s.colorNormalVertexShader, &s.colorNormalPixelShader};
    // Any other number ends up here too, not only 3.
    default: return textured ? ShaderPair{&s.uvShadowVertexShader, &s.uvShadowPixelShader}
                             : ShaderPair{&s.colorShadowVertexShader, &s.colorShadowPixelShader};
    }
}

// Binds the pair, its states and resources and draws the vertices (a triangle list or strip of
// `stride`-byte records) with objectConstantData uploaded first.
inline void drawVertices(const ShaderPair& pair, const void* vertices, std::uint32_t count, std::uint32_t stride,
                         std::uint32_t topology, const DrawInputs& inputs)
{
    auto& service = d3d();
    auto& resources = ShaderTest::shared();
    auto& s = *resources.set;
    Platform::Gpu::ContextScope scope(*service.device);
    auto& context = *service.context;
    // The data is read from the set at this point, so a test must have filled objectConstantData
    // before it calls; later changes reach only the next draw.
    context.updateSubresource(s.objectConstantBuffer, &s.objectConstantData);
    // Uploaded for each draw whatever the shader set, though the shadow vertex shaders are the
    // ones that place vertices with it.
    context.updateSubresource(s.lightProjectionBuffer, &s.lightProjectionData);
    context.vsSetConstantBuffer(0, s.objectConstantBuffer);
    context.vsSetConstantBuffer(1, s.lightProjectionBuffer);
    // The pixel stage needs the same buffer as the vertex stage, since alpha, blend and shine sit
    // next to the matrices in it.
    context.psSetConstantBuffer(0, s.objectConstantBuffer);
    if (inputs.texture) {
        // The view is made on the first draw and stays with the buffer, so a test that draws with
        // one texture many times makes it once.
        if (!inputs.texture->shaderResourceView) {
            inputs.texture->createShaderResourceView();
        }
        context.psSetShaderResource(0, inputs.texture->shaderResourceView);
    }
    if (inputs.frameCopy) {
        if (!inputs.frameCopy->shaderResourceView) {
            inputs.frameCopy->createShaderResourceView();
        }
        context.psSetShaderResource(1, inputs.frameCopy->shaderResourceView);
    }
    service.bindPixelSampler0(resources.samplerStates.state(inputs.samplerIndex));
    service.bindBlendState(resources.blendStates.state(inputs.blendIndex), nullptr);
    service.bindRasterizerState(resources.rasterizerStates.state(inputs.rasterizerIndex));
    service.bindVertexShader(pair.vertex->shader);
    // The layout comes from the vertex shader and the stride from the caller's record, so the two
    // must describe the same record type.
    context.iaSetInputLayout(pair.vertex->inputLayout);
    service.bindPixelShader(pair.pixel->shader);
    Media::VertexBufferCommon buffer(count, topology, stride);
    buffer.create(vertices, count, stride);
    service.drawVertexBuffer(buffer);
    // The vertex buffer is a local that ends with this function, so it is taken off the context
    // first.
    context.iaSetVertexBuffer(nullptr, 0, 0);
    // Clearing both slots keeps a later draw with null inputs from sampling these textures, and
    // lets the same textures be bound as outputs afterwards.
    context.psSetShaderResource(0, nullptr);
    context.psSetShaderResource(1, nullptr);
}

// The stride is the size of the record, so the record type has to match the vertex shader of the
// pair. Three vertices in a row make one triangle.
template <class Record>
void drawList(const ShaderPair& pair, const std::vector<Record>& vertices, const DrawInputs& inputs)
{
    drawVertices(pair, vertices.data(), static_cast<std::uint32_t>(vertices.size()), sizeof(Record),
                 Platform::Gpu::kTopologyTriangleList, inputs);
}

// The target and, for sets 1 and 2, the frame's auxiliary buffers as rasterizer-ordered views 1 to 5.
inline void bindTarget(Media::RenderBuffer& target, int set)
{
    // The place in `views` decides the slot: the first view goes to slot 1, after the render
    // target at 0. The order of the add calls must therefore stay that of the shaders' slots:
    // depth, transparent, transparent depth, normal, transparent normal. Set 0 binds no views, set
    // 1 binds three and set 2 five.
    auto& service = d3d();
    std::vector<std::shared_ptr<Platform::Gpu::UnorderedAccessView>> views;
    auto add = [&views](Media::ResourceBuffer* buffer) {
        if (!buffer->unorderedAccessView) {
            buffer->createUnorderedAccessView();
        }
        views.push_back(buffer->unorderedAccessView);
    };
    if (set == 1 || set == 2) {
        add(target.getDepthBuffer());
        add(target.getTransparentBuffer());
        add(target.getTransparentDepthBuffer());
    }
    if (set == 2) {
        add(target.getNormalBuffer());
        add(target.getNormalTransparentBuffer());
    }
    service.setRenderTargetAndUnorderedAccessViews(target, static_cast<std::uint32_t>(views.size()), views.data());
}

// A shadow map alone at view 0, no render target, the viewport sized by the map.
inline void bindShadowMap(Media::ResourceBuffer& map)
{
    auto& service = d3d();
    if (!map.unorderedAccessView) {
        map.createUnorderedAccessView();
    }
    service.context->setRenderTargetsAndUnorderedAccessViews(nullptr, 0, 1, &map.unorderedAccessView);
    // No render target gives a size here, so the viewport is set by hand. Its depth range of 0 to
    // 1 leaves z unchanged.
    service.context->setViewport(
        {0.0f, 0.0f, static_cast<float>(map.width), static_cast<float>(map.height), 0.0f, 1.0f});
}

inline void unbindTarget()
{
    // Tests call this after the draw and before they read the target back.
    d3d().context->setRenderTarget(nullptr);
}

// Bilinear read at uv with the texels outside the image equal to `border`.
inline Pixel bilinearBorder(const Image& image, double u, double v, const Pixel& border)
{
    // Texel centres lie at half positions. In a 4-texel row u = 0.125 gives x = 0, exactly texel
    // 0, and u = 0.25 gives x = 0.5, halfway between texels 0 and 1.
    const double x = u * image.width - 0.5;
    const double y = v * image.height - 0.5;
    // floor and not a plain cast: at u = 0, x is -0.5 and must give x0 = -1 with fx = 0.5. A cast
    // would round towards zero and give a negative weight.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    auto texel = [&](int tx, int ty) {
        if (tx < 0 || ty < 0 || tx >= image.width || ty >= image.height) {
            return border;
        }
        return image.at(tx, ty);
    };
    Pixel out{};
    for (std::size_t c = 0; c < 4; ++c) {
        const double top = texel(x0, y0)[c] * (1 - fx) + texel(x0 + 1, y0)[c] * fx;
        const double bottom = texel(x0, y0 + 1)[c] * (1 - fx) + texel(x0 + 1, y0 + 1)[c] * fx;
        out[c] = static_cast<float>(top * (1 - fy) + bottom * fy);
    }
    return out;
}

inline Pixel bilinearClamp(const Image& image, double u, double v)
{
    return ShaderTest::bilinearClamped(image, static_cast<float>(u), static_cast<float>(v));
}

// The CPU reference of focusBlurShader at pixel p (sampler 1: bilinear, edges clamped).
inline Pixel focusBlurReference(const Image& tex, const Image& blur, int px, int py)
{
    // The radius is read from the pixel itself, without filtering; its value is the width of the
    // sampled square in texels.
    const double r = blur.at(px, py)[0];
    const double u = (px + 0.5) / tex.width;
    const double v = (py + 0.5) / tex.height;
    const Pixel C = bilinearClamp(tex, u, v);
    if (r < 1.05) {
        return C;
    }
    // A radius of 64 allows samples up to 66, a larger one only up to 64. Samples beyond the limit
    // are replaced by the centre colour further down.
    const double limit = r <= 64 ? 66 : 64;
    // Samples per axis: r = 4 gives 3.5 and so 3, r = 1.05 gives 2, and from r = 29 on the cap of
    // 16 holds.
    const int n = std::clamp(static_cast<int>(r * 0.5 + 1.5), 1, 16);
    const double half = n * 0.5;
    const double extentU = r / tex.width;
    const double extentV = r / tex.height;
    const double centre = (n - 1) * 0.5;
    double sum[4];
    for (std::size_t c = 0; c < 4; ++c) {
        // The centre colour enters with the weight `half` before the loop. If the blur image is 0
        // at each sample, the other weights are 0 and the result is C, with no division by zero.
        sum[c] = C[c] * half;
    }
    double total = half;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double su = u - extentU * 0.5 + (i + 0.5) * extentU / n;
            const double sv = v - extentV * 0.5 + (j + 0.5) * extentV / n;
            const double rs = bilinearClamp(blur, su, sv)[0];
            // The weight falls with the distance from the middle cell: for n = 3 it is 1.5 in the
            // middle, 0.5 beside it and about 0.09 in a corner. The smaller of the two radii
            // scales it, so a sharp neighbour adds little to a blurred pixel.
            const double w = (half - std::hypot(i - centre, j - centre)) * std::min(r, rs);
            const Pixel t = rs <= limit ? bilinearClamp(tex, su, sv) : C;
            for (std::size_t c = 0; c < 4; ++c) {
                sum[c] += t[c] * w;
            }
            total += w;
        }
    }
    return {static_cast<float>(sum[0] / total), static_cast<float>(sum[1] / total), static_cast<float>(sum[2] / total),
            static_cast<float>(sum[3] / total)};
}

// The footprint sampling of the textured object shaders at uv with the uv derivatives of the pixel.
inline Pixel footprintReference(const Image& texture, double u, double v, double dudx, double dvdx, double dudy,
                                double dvdy)
{
    // The absolute changes along x and y are added, which gives the box around the pixel's
    // footprint in uv. A turned quad thus gets a wider box than an upright one.
    const double extentU = std::abs(dudx) + std::abs(dudy);
    const double extentV = std::abs(dvdx) + std::abs(dvdy);
    const double kx = texture.width * extentU;
    const double ky = texture.height * extentV;
    const Pixel zero{0, 0, 0, 0};
    // One sample is taken only if both axes are below the bound. If one axis exceeds it, both use
    // the cell formula.
    if (kx < 1.05 && ky < 1.05) {
        return bilinearBorder(texture, u, v, zero);
    }
    // A footprint of 4 texels gives 3.5 and so 3 cells; one of 40 gives 21.5 and is capped at 16.
    const int nx = std::clamp(static_cast<int>(kx * 0.5 + 1.5), 1, 16);
    const int ny = std::clamp(static_cast<int>(ky * 0.5 + 1.5), 1, 16);
    std::array<double, 4> sum{};
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const double su = u - extentU * 0.5 + (i + 0.5) * extentU / nx;
            const double sv = v - extentV * 0.5 + (j + 0.5) * extentV / ny;
            const Pixel p = bilinearBorder(texture, su, sv, zero);
            for (std::size_t c = 0; c < 4; ++c) {
                sum[c] += p[c];
            }
        }
    }
    Pixel out{};
    for (std::size_t c = 0; c < 4; ++c) {
        // Divides by the full number of cells. Cells outside the texture read zero but still
        // count, so the quad's edge fades out.
        out[c] = static_cast<float>(sum[c] / (nx * ny));
    }
    return out;
}

// The blend formula (shaders/ModeBlend.hlsli) on the CPU; `discarded` when s.a < 0.001.
inline Pixel blendReference(const Pixel& s, const Pixel& d, int blend, float alpha, bool& discarded)
{
    // The test looks at the source's alpha before the fade, so alpha = 0 alone never discards. The
    // returned d is right for a discarded pixel only if the target holds the same colour as the
    // frame copy.
    discarded = s[3] < 0.001f;
    if (discarded) {
        return d;
    }
    auto add = [](const Pixel& a, const Pixel& b, float kb) {
        Pixel o{};
        for (std::size_t c = 0; c < 4; ++c) {
            o[c] = a[c] + b[c] * kb;
        }
        return o;
    };
    const Pixel big = ShaderTest::scale(s, alpha);
    // Scales the sum so that its alpha becomes `a`. In mode 20, alphas 0.8 and 0.6 add up to 1.4,
    // `a` is 1, and the channels are divided by 1.4. A sum with alpha 0 returns d instead of
    // dividing by it.
    auto normalised = [&d](const Pixel& m, float a) { return m[3] == 0.0f ? d : ShaderTest::scale(m, a / m[3]); };
    if (blend == 20) {
        return normalised(add(big, d, 1.0f), std::min(big[3] + d[3], 1.0f));
    }
    // The frame is weakened by the source's alpha before the sum: alphas 0.5 and 0.5 give 0.75,
    // which is then scaled up to min(0.5 + 0.5, 1) = 1.
    if (blend == 21) {
        return normalised(add(big, d, 1.0f - big[3]), std::min(big[3] + d[3], 1.0f));
    }
    if (blend == 22) {
        return normalised(add(big, d, 1.0f), std::max(d[3], big[3]));
    }
    // The source only takes alpha away: frame alpha 0.9 and faded source alpha 0.3 leave 0.6, so
    // the frame is scaled by 2/3. The source's colour is not used.
    if (blend == 23) {
        const float a = std::max(d[3] - big[3], 0.0f);
        return d[3] > 0.0f ? ShaderTest::scale(d, a / d[3]) : d;
    }
    auto luma = [](float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; };
    auto cb = [](float r, float g, float b) { return -0.169f * r - 0.331f * g + 0.5f * b; };
    auto cr = [](float r, float g, float b) { return 0.5f * r - 0.419f * g - 0.081f * b; };
    // Starts as the source colour, so a mode without a case below, such as 99, returns the faded
    // source.
    std::array<float, 3> rgb{s[0], s[1], s[2]};
    // The frame's colour is weighted by the source's alpha, so that it is premultiplied in the
    // same way as s.
    std::array<float, 3> under{d[0] * s[3], d[1] * s[3], d[2] * s[3]};
    auto recombine = [](float y, float b, float r) {
        return std::array<float, 3>{y + 1.402f * r, y - 0.344f * b - 0.714f * r, y + 1.772f * b};
    };
    // Mode 8 takes the brightness of the source and the colour difference of the frame; mode 9
    // swaps the two.
    if (blend == 8) {
        rgb = recombine(luma(s[0], s[1], s[2]), cb(under[0], under[1], under[2]), cr(under[0], under[1], under[2]));
    } else if (blend == 9) {
        rgb = recombine(luma(under[0], under[1], under[2]), cb(s[0], s[1], s[2]), cr(s[0], s[1], s[2]));
    } else {
        for (std::size_t c = 0; c < 3; ++c) {
            const float sc = s[c];
            const float dc = d[c];
            const float u = under[c];
            switch (blend) {
            case 1: rgb[c] = u + sc; break;
            case 2: rgb[c] = u - sc; break;
            case 3: rgb[c] = dc * sc; break;
            case 4: rgb[c] = dc * (s[3] - sc) + sc; break;
            // Both halves give sc at dc = 0.5, so the result does not jump where the frame crosses
            // the middle.
            case 5: rgb[c] = dc < 0.5f ? 2 * dc * sc : 2 * (dc * (s[3] - sc) + sc) - s[3]; break;
            case 6: rgb[c] = std::max(sc, u); break;
            case 7: rgb[c] = std::min(sc, u); break;
            // The upper bound is the source's alpha and not 1, because the colour is
            // premultiplied.
            case 10: rgb[c] = std::min(s[3], std::max(0.0f, u + sc - s[3])); break;
            case 11: rgb[c] = std::min(s[3], std::max(0.0f, u + 2 * sc - s[3])); break;
            case 12: rgb[c] = std::abs(u - sc); break;
            default: break;
            }
        }
    }
    // The frame's alpha plays no part in these modes; the result has the source's alpha times the
    // fade.
    return ShaderTest::scale(Pixel{rgb[0], rgb[1], rgb[2], s[3]}, alpha);
}

// Each channel within `tolerance` (plus half-float precision) and never NaN, texel by texel.
inline void expectPixelNear(const Pixel& got, const Pixel& want, const std::string& what, float tolerance = 2e-3f)
{
    for (std::size_t c = 0; c < 4; ++c) {
        // Checked on its own so that a NaN is reported as such and not only as a failed distance.
        EXPECT_FALSE(std::isnan(got[c])) << what << " channel " << c;
        // The part relative to the wanted value covers half-float rounding, whose step grows with
        // the value. For 0.5 and the default tolerance the bound is 0.002 + 0.001 = 0.003.
        EXPECT_NEAR(got[c], want[c], tolerance + std::abs(want[c]) * 2e-3f) << what << " channel " << c;
    }
}

}  // namespace ObjectTest
