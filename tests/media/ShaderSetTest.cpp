#include "media/resource/ShaderResource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "MediaTestSupport.h"
#include "core/Singleton.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/ContextScope.h"

namespace {

using Pixel = std::array<float, 4>;
using Image = std::vector<Pixel>;  // 4 x 4, rows from the top
constexpr int kSide = 4;

std::uint16_t toHalf(float f)
{
    std::uint32_t x = 0;
    std::memcpy(&x, &f, 4);
    const std::uint32_t sign = (x >> 16) & 0x8000;
    const int exponent = static_cast<int>((x >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = x & 0x7FFFFF;
    if (exponent <= 0) {
        return static_cast<std::uint16_t>(sign);
    }
    if (exponent >= 31) {
        return static_cast<std::uint16_t>(sign | 0x7C00);
    }
    mantissa += 0x1000;  // round to nearest
    if (mantissa & 0x800000) {
        mantissa = 0;
        return static_cast<std::uint16_t>(sign | ((exponent + 1) << 10));
    }
    return static_cast<std::uint16_t>(sign | (exponent << 10) | (mantissa >> 13));
}

float fromHalf(std::uint16_t h)
{
    const std::uint32_t sign = (h & 0x8000u) << 16;
    const std::uint32_t exponent = (h >> 10) & 0x1F;
    const std::uint32_t mantissa = h & 0x3FF;
    float value = 0.0f;
    if (exponent == 0) {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa ? NAN : INFINITY;
    } else {
        value = std::ldexp(static_cast<float>(mantissa | 0x400), static_cast<int>(exponent) - 25);
    }
    return sign ? -value : value;
}

float quantised(float f) { return fromHalf(toHalf(f)); }

// Half-float fixtures as the GPU sees them.
Image fixture(unsigned seed, bool transparentCorner = false)
{
    Image image(kSide * kSide);
    for (int i = 0; i < kSide * kSide; ++i) {
        const float a = 0.25f + 0.05f * static_cast<float>((i * 7 + seed) % 15);
        image[i] = {quantised(a * (0.1f + 0.05f * static_cast<float>((i + seed) % 17))),
                    quantised(a * (0.9f - 0.05f * static_cast<float>((i * 3 + seed) % 13))),
                    quantised(a * 0.5f), quantised(a)};
    }
    if (transparentCorner) {
        image[0] = {0, 0, 0, 0};
    }
    return image;
}

Pixel at(const Image& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) {
        return {0, 0, 0, 0};
    }
    return image[y * kSide + x];
}

// The settings, Direct3D and resource services, made once for the program.
struct Services {
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
};

Resource::ShaderResources& shared()
{
    static Services services;
    return Resource::ShaderResources::get();
}
Resource::ShaderSet& set() { return *shared().set; }

std::unique_ptr<Media::ResourceBuffer> upload(const Image& image)
{
    auto buffer = std::make_unique<Media::ResourceBuffer>(kSide, kSide, 10);
    std::vector<std::uint16_t> halves;
    for (const auto& p : image) {
        for (float c : p) {
            halves.push_back(toHalf(c));
        }
    }
    const Platform::Gpu::SubresourceData data{halves.data(), kSide * 8, 0};
    buffer->createTexture2D(&data);
    return buffer;
}

Image readBack(Media::ResourceBuffer& buffer)
{
    auto& d3d = Media::Direct3DService::Get();
    Platform::Gpu::ContextScope scope(*d3d.device);
    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
    EXPECT_GE(d3d.device->createStagingTexture(buffer.texture->desc(), staging), 0);
    EXPECT_GE(d3d.context->copyResource(staging, buffer.texture), 0);
    Platform::Gpu::MappedSubresource mapped;
    EXPECT_GE(d3d.context->map(staging, mapped), 0);
    Image image(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(mapped.data)
                                                                 + y * mapped.rowPitch);
        for (int x = 0; x < kSide * 4; ++x) {
            image[y * kSide + x / 4][x % 4] = fromHalf(row[x]);
        }
    }
    d3d.context->unmap(staging);
    return image;
}

std::shared_ptr<Platform::Gpu::Buffer> constants(const void* bytes, std::size_t size)
{
    std::vector<std::uint8_t> padded((size + 15) / 16 * 16, 0);
    std::memcpy(padded.data(), bytes, size);
    std::shared_ptr<Platform::Gpu::Buffer> buffer;
    Media::ConstantBufferCommon::create(buffer, padded.data(), static_cast<std::uint32_t>(padded.size()));
    return buffer;
}

void expectNear(const Image& got, const Image& want, const char* what)
{
    for (int i = 0; i < kSide * kSide; ++i) {
        for (int c = 0; c < 4; ++c) {
            const float tolerance = 2e-3f + std::abs(want[i][c]) * 2e-3f;
            EXPECT_NEAR(got[i][c], want[i][c], tolerance) << what << " texel " << i << " channel " << c;
        }
    }
}

// One formula case: shader, its constant bytes and the CPU reference of each texel.
struct FormulaCase {
    const char* name;
    Media::PixelShader* shader;
    std::vector<std::uint8_t> bytes;
    std::function<Pixel(const Image&, int, int)> reference;
};

template <class T>
std::vector<std::uint8_t> bytesOf(const T& value)
{
    std::vector<std::uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

Pixel scale(Pixel p, float k)
{
    for (float& c : p) {
        c *= k;
    }
    return p;
}

Pixel mix(const Pixel& a, const Pixel& b, float f)
{
    Pixel out;
    for (int c = 0; c < 4; ++c) {
        out[c] = a[c] + (b[c] - a[c]) * f;
    }
    return out;
}

TEST(ShaderSet, StartUpLoadsEveryShaderAndChoosesTheQuads)
{
    auto& s = set();
    for (Media::PixelShader* p : {&s.copyShader, &s.alphaOffsetShader, &s.blendShader, &s.yuvToRgbShader,
                                  &s.sampleShader, &s.luminanceMaskShader, &s.copyTwoShader, &s.scaleSampleShader}) {
        EXPECT_TRUE(p->shader);
        EXPECT_TRUE(static_cast<bool>(p->drawRoutine));
    }
    EXPECT_TRUE(s.putPixelShader.shader && s.copyPixelShader.shader && s.copyPixelFromShader.shader);
    EXPECT_TRUE(s.positionVertexShader.inputLayout && s.textureVertexShader.inputLayout);
    EXPECT_EQ(s.sharedConstantBuffer->size(), 16u);
}

TEST(ShaderSet, PixelFormulasMatchTheirReferences)
{
    auto& s = set();
    struct AlphaOffset {
        float alpha;
        std::int32_t offset[2];
    };
    struct Offset {
        std::int32_t offset[2];
    };
    struct StepOffset {
        std::int32_t step;
        std::int32_t offset;
    };
    struct RatioLimit {
        float ratio;
        std::int32_t limit;
    };
    std::vector<FormulaCase> cases = {
        {"copyOffset", &s.copyOffsetShader, bytesOf(Offset{{2, -1}}),
         [](const Image& t, int x, int y) { return at(t, x + 2, y - 1); }},
        {"copyOffsetClamp", &s.copyOffsetClampShader, bytesOf(Offset{{2, -1}}),
         [](const Image& t, int x, int y) { return at(t, std::clamp(x + 2, 0, 3), std::clamp(y - 1, 0, 3)); }},
        // alpha at byte 0, offset at byte 4.
        {"alphaOffset", &s.alphaOffsetShader, bytesOf(AlphaOffset{0.5f, {1, 1}}),
         [](const Image& t, int x, int y) { return scale(at(t, x + 1, y + 1), 0.5f); }},
        {"boxAverageX", &s.boxAverageXShader, bytesOf(StepOffset{3, 1}),
         [](const Image& t, int x, int y) {
             Pixel sum{0, 0, 0, 0};
             for (int k = x * 3 + 1; k < x * 3 + 4; ++k) {
                 const Pixel p = at(t, std::clamp(k, 0, 3), y);
                 for (int c = 0; c < 4; ++c) {
                     sum[c] += p[c] / 3.0f;
                 }
             }
             return sum;
         }},
        {"premultiply", &s.premultiplyShader, {},
         [](const Image& t, int x, int y) {
             Pixel p = at(t, x, y);
             return Pixel{p[0] * p[3], p[1] * p[3], p[2] * p[3], p[3]};
         }},
        {"unpremultiply", &s.unpremultiplyShader, {},
         [](const Image& t, int x, int y) {
             Pixel p = at(t, x, y);
             return p[3] == 0 ? Pixel{0, 0, 0, 0} : Pixel{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
         }},
        {"clampPremultiplied", &s.clampPremultipliedShader, {},
         [](const Image& t, int x, int y) {
             Pixel p = at(t, x, y);
             for (float& c : p) {
                 c = std::min(at(t, x, y)[3], std::max(c, 0.0f));
             }
             return p;
         }},
    };
    for (float ratio : {0.5f, 1.5f, 3.0f}) {
        cases.push_back({"stretchX", &s.stretchXShader, bytesOf(RatioLimit{ratio, 3}),
                         [ratio](const Image& t, int x, int y) {
                             const float u = (static_cast<float>(x) + 0.5f) * ratio - 0.5f;
                             const int i = static_cast<int>(u);
                             return mix(at(t, std::clamp(i, 0, 3), y), at(t, std::clamp(i + 1, 0, 3), y),
                                        u - static_cast<float>(i));
                         }});
        cases.push_back({"shrinkY", &s.shrinkYShader, bytesOf(RatioLimit{ratio, 3}),
                         [ratio](const Image& t, int x, int y) {
                             const float s0 = static_cast<float>(y) * ratio;
                             const float e = s0 + ratio;
                             const int i0 = static_cast<int>(s0);
                             Pixel c = scale(at(t, x, std::min(i0, 3)), 1.0f - (s0 - static_cast<float>(i0)));
                             for (int k = i0 + 1; static_cast<float>(k) < e; ++k) {
                                 const Pixel p = scale(at(t, x, std::min(k, 3)), std::min(e - static_cast<float>(k), 1.0f));
                                 for (int ch = 0; ch < 4; ++ch) {
                                     c[ch] += p[ch];
                                 }
                             }
                             return scale(c, 1.0f / ratio);
                         }});
    }
    const Image source = fixture(3, true);
    auto texture = upload(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Media::ResourceBuffer target(kSide, kSide, 10);
        if (c.bytes.empty()) {
            c.shader->draw(target, *texture, nullptr);
        } else {
            c.shader->draw(target, *texture, constants(c.bytes.data(), c.bytes.size()), nullptr);
        }
        Image want(kSide * kSide);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                want[y * kSide + x] = c.reference(source, x, y);
            }
        }
        expectNear(readBack(target), want, c.name);
    }
}

Pixel blendReference(Pixel s, Pixel d, int mode, float alpha)
{
    if (s[3] < 0.001f) {
        return d;  // discarded: the target keeps the frame
    }
    auto luma = [](const Pixel& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; };
    auto cb = [](const Pixel& c) { return -0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2]; };
    auto cr = [](const Pixel& c) { return 0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2]; };
    auto recombine = [](float y, float b, float r) {
        return Pixel{y + 1.402f * r, y - 0.344f * b - 0.714f * r, y + 1.772f * b, 0};
    };
    Pixel big = scale(s, alpha);
    auto normalised = [&](Pixel m, float a) { return m[3] == 0 ? d : scale(m, a / m[3]); };
    Pixel sum;
    for (int c = 0; c < 4; ++c) {
        sum[c] = big[c] + d[c];
    }
    switch (mode) {
    case 20: return normalised(sum, std::min(big[3] + d[3], 1.0f));
    case 21: {
        Pixel m;
        for (int c = 0; c < 4; ++c) {
            m[c] = big[c] + d[c] * (1 - big[3]);
        }
        return normalised(m, std::min(big[3] + d[3], 1.0f));
    }
    case 22: return normalised(sum, std::max(d[3], big[3]));
    case 23: return d[3] > 0 ? scale(d, std::max(d[3] - big[3], 0.0f) / d[3]) : d;
    default: break;
    }
    Pixel under{d[0] * s[3], d[1] * s[3], d[2] * s[3], 0};
    Pixel rgb = s;
    for (int c = 0; c < 3; ++c) {
        const float sv = s[c], dv = d[c], u = under[c], sa = s[3];
        switch (mode) {
        case 1: rgb[c] = u + sv; break;
        case 2: rgb[c] = u - sv; break;
        case 3: rgb[c] = dv * sv; break;
        case 4: rgb[c] = dv * (sa - sv) + sv; break;
        case 5: rgb[c] = dv < 0.5f ? 2 * dv * sv : 2 * (dv * (sa - sv) + sv) - sa; break;
        case 6: rgb[c] = std::max(sv, u); break;
        case 7: rgb[c] = std::min(sv, u); break;
        case 10: rgb[c] = std::min(sa, std::max(0.0f, u + sv - sa)); break;
        case 11: rgb[c] = std::min(sa, std::max(0.0f, u + 2 * sv - sa)); break;
        case 12: rgb[c] = std::abs(u - sv); break;
        default: break;
        }
    }
    if (mode == 8) {
        rgb = recombine(luma(s), cb(under), cr(under));
    } else if (mode == 9) {
        rgb = recombine(luma(under), cb(s), cr(s));
    }
    rgb[3] = s[3];
    return scale(rgb, alpha);
}

TEST(ShaderSet, BlendModesMatchTheirReferences)
{
    struct BlendConstants {
        std::int32_t blend;
        float alpha;
    };
    Image source = fixture(5);
    source[5][3] = quantised(0.0005f);  // discarded
    Image frame = fixture(9, true);     // a transparent frame texel at 0
    frame[3] = {0, 0, 0, 0};
    source[3] = {0, 0, 0, quantised(0.002f)};  // modes 20-22 over nothing: 0 / 0 without the mend
    auto texture = upload(source);
    auto frameCopy = upload(frame);
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 20, 21, 22, 23}) {
        for (float alpha : {1.0f, 0.6f, 0.0f}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " alpha " << alpha);
            auto target = upload(frame);
            const BlendConstants values{mode, alpha};
            const auto bytes = constants(&values, sizeof values);
            Media::Direct3DService::Get().context->psSetConstantBuffer(0, bytes);
            set().blendShader.draw(*target, *texture, *frameCopy, nullptr);
            Image want(kSide * kSide);
            for (int i = 0; i < kSide * kSide; ++i) {
                want[i] = blendReference(source[i], frame[i], mode, alpha);
            }
            const Image got = readBack(*target);
            for (const auto& p : got) {
                for (float c : p) {
                    EXPECT_FALSE(std::isnan(c));
                }
            }
            expectNear(got, want, "blend");
        }
    }
}

TEST(ShaderSet, ConsecutivePassesReachGlOnce)
{
    struct AlphaOffset {
        float alpha;
        std::int32_t offset[2];
    };
    const AlphaOffset values{0.5f, {0, 0}};
    auto cb = constants(&values, 16);
    auto texture = upload(fixture(1));
    Media::ResourceBuffer target(kSide, kSide, 10);
    auto& context = *Media::Direct3DService::Get().context;
    set().alphaOffsetShader.draw(target, *texture, cb, nullptr);
    const auto before = context.counters();
    set().alphaOffsetShader.draw(target, *texture, cb, nullptr);
    const auto after = context.counters();
    EXPECT_EQ(after.draws, before.draws + 1);
    EXPECT_EQ(after.programStages, before.programStages);
    EXPECT_EQ(after.blendStates, before.blendStates);
    EXPECT_EQ(after.rasterizerStates, before.rasterizerStates);
    EXPECT_EQ(after.uniformUploads, before.uniformUploads);
    EXPECT_EQ(after.vertexInputs, before.vertexInputs);
    // New bytes in the same buffer are set again.
    const AlphaOffset other{0.25f, {0, 0}};
    context.updateSubresource(cb, &other);
    set().alphaOffsetShader.draw(target, *texture, cb, nullptr);
    EXPECT_EQ(context.counters().uniformUploads, after.uniformUploads + 1);
}

TEST(ShaderSet, StatesAreMadeOnceAndScriptNamesMap)
{
    auto& lists = shared();
    EXPECT_EQ(lists.blendStates.entries[7].resource, nullptr);
    const auto first = lists.blendStates.state(7);
    EXPECT_EQ(lists.blendStates.state(7), first);
    EXPECT_EQ(lists.samplerStates.state(3), lists.samplerStates.state(3));
    EXPECT_FALSE(lists.blendStates.state(4)->desc().enable);
    const struct {
        const char* name;
        std::size_t index;
    } blends[] = {{"draw", 0}, {"copy", 4}, {"mask", 8}, {"add", 12}};
    for (const auto& b : blends) {
        EXPECT_EQ(Shader::BlendStateList::indexOfScriptName(b.name), b.index);
    }
    for (const char* bad : {"Draw", "copy ", "", "sub"}) {
        try {
            Shader::BlendStateList::indexOfScriptName(bad);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("invalid shader blend mode"), std::string::npos);
        }
    }
    const struct {
        const char* name;
        std::size_t index;
    } samplers[] = {{"clip", 0}, {"clamp", 1}, {"loop", 2}, {"mirror", 3}, {"dot", 5}};
    for (const auto& b : samplers) {
        EXPECT_EQ(Shader::SamplerStateList::indexOfScriptName(b.name), b.index);
    }
    for (const char* bad : {"Clip", "border", "dot "}) {
        try {
            Shader::SamplerStateList::indexOfScriptName(bad);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("invalid shader sampler type"), std::string::npos);
        }
    }
}

// Blend states by read-back: source s over frame d through the state, factor f.
TEST(ShaderSet, BlendStatesComposeAsTheirFactorsSay)
{
    const Image source = fixture(2);
    const Image frame = fixture(11);
    auto texture = upload(source);
    const float f = 0.25f;
    const struct {
        std::size_t index;
        bool factor;
        std::function<Pixel(const Pixel&, const Pixel&)> reference;
    } cases[] = {
        {4, false, [](const Pixel& s, const Pixel&) { return s; }},
        {3, false, [](const Pixel& s, const Pixel& d) {
             Pixel o;
             for (int c = 0; c < 3; ++c) o[c] = s[c] * d[3] + d[c] * (1 - s[3]);
             o[3] = d[3];
             return o;
         }},
        {10, false, [](const Pixel& s, const Pixel& d) { return Pixel{d[0] * s[3], d[1] * s[3], d[2] * s[3], s[3]}; }},
        {11, false, [](const Pixel& s, const Pixel& d) { return Pixel{d[0] * s[0], d[1] * s[1], d[2] * s[2], d[3]}; }},
        {16, false, [](const Pixel& s, const Pixel& d) {
             return Pixel{std::max(s[0], d[0]), std::max(s[1], d[1]), std::max(s[2], d[2]), std::max(s[3], d[3])};
         }},
        {17, false, [](const Pixel& s, const Pixel& d) { return Pixel{d[0] * s[3], d[1] * s[3], d[2] * s[3], d[3]}; }},
        {19, false, [](const Pixel& s, const Pixel& d) {
             return Pixel{s[0] * d[3] + d[0], s[1] * d[3] + d[1], s[2] * d[3] + d[2], d[3]};
         }},
        {14, true, [f](const Pixel& s, const Pixel& d) {
             return Pixel{s[0] * f + d[0], s[1] * f + d[1], s[2] * f + d[2], s[3] * f + d[3] * (1 - s[3])};
         }},
        {20, true, [f](const Pixel& s, const Pixel& d) { return mix(d, s, f); }},
        {21, true, [f](const Pixel& s, const Pixel& d) { return mix(s, d, f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto target = upload(frame);
        const float factor[4] = {f, f, f, f};
        Media::RenderBuffer render;
        set().copyShader.draw(*target, *texture, shared().blendStates.state(c.index));
        if (c.factor) {
            // The factor reaches the layer only through a bind that passes it.
            auto again = upload(frame);
            Media::Direct3DService::Get().bindBlendState(shared().blendStates.state(c.index), factor);
            Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
            auto& d3d = Media::Direct3DService::Get();
            d3d.setRenderTargetResource(*again);
            d3d.context->psSetShaderResource(0, texture->shaderResourceView);
            d3d.bindRasterizerState(shared().rasterizerStates.state(0));
            d3d.bindVertexShader(set().positionVertexShader.shader);
            d3d.context->iaSetInputLayout(set().positionVertexShader.inputLayout);
            d3d.bindPixelShader(set().copyShader.shader);
            d3d.drawVertexBuffer(set().positionQuad);
            d3d.context->psSetShaderResource(0, nullptr);
            target = std::move(again);
        }
        Image want(kSide * kSide);
        for (int i = 0; i < kSide * kSide; ++i) {
            want[i] = c.reference(source[i], frame[i]);
        }
        expectNear(readBack(*target), want, "state");
    }
}

TEST(ShaderSet, DrawWithoutRoutineRaisesBadFunctionCall)
{
    const struct {
        const char* text;
        bool routine;
    } cases[] = {
        {"float4 main(float4 p : SV_Position) : SV_Target { return p; }", true},
        {"float4 main(float4 p : SV_POSITION) : SV_Target { return p; }", false},
        {"float4 main(float4 p : SV_Position, float2 uv : TEXCOORD) : SV_Target { return p + uv.x; }", true},
        {"float4 main(float4 p : SV_Position, float2 uv : TEXCOORD, float4 c : COLOR) : SV_Target { return p + c; }",
         false},
        {"float4 main(float4 p : SV_Position, int2 i : TEXCOORD) : SV_Target { return p + float(i.x); }", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        shared();
        Media::PixelShader shader;
        shader.compile("case.hlsl", c.text, "main");
        EXPECT_EQ(static_cast<bool>(shader.drawRoutine), c.routine);
        if (!c.routine) {
            Media::ResourceBuffer target(kSide, kSide, 10);
            EXPECT_THROW(shader.draw(target, nullptr, nullptr), std::bad_function_call);
        }
    }
}

TEST(ShaderSet, PutPixelComposesByBlend)
{
    struct Put {
        float color[4];
        std::int32_t pos[2];
        std::int32_t blend;
        std::int32_t pad;
    };
    const Image frame = fixture(4);
    const Pixel color{0.2f, 0.1f, 0.05f, 0.5f};
    for (int blend : {-1, 0, 1, 2, 3, 7}) {
        SCOPED_TRACE(blend);
        auto target = upload(frame);
        const Put put{{color[0], color[1], color[2], color[3]}, {1, 2}, blend, 0};
        auto cb = constants(&put, sizeof put);
        auto& d3d = Media::Direct3DService::Get();
        d3d.context->csSetConstantBuffer(0, cb);
        d3d.setComputeUnorderedAccessView(0, *target);
        set().putPixelShader.dispatch(1, 1, 1);
        d3d.context->csSetUnorderedAccessView(0, nullptr);
        Image want = frame;
        const Pixel d = frame[2 * kSide + 1];
        Pixel& w = want[2 * kSide + 1];
        const float a = d[3] * (1 - color[3]) + color[3];
        switch (blend) {
        case 0: for (int c = 0; c < 4; ++c) w[c] = d[c] * (1 - color[3]) + color[c]; break;
        case 1: w = {d[0] + color[0], d[1] + color[1], d[2] + color[2], a}; break;
        case 2: w = {d[0] - color[0], d[1] - color[1], d[2] - color[2], a}; break;
        case 3:
            for (int c = 0; c < 3; ++c) w[c] = d[c] * (1 - color[3]) + d[c] * color[c];
            w[3] = a;
            break;
        default: w = color; break;
        }
        expectNear(readBack(*target), want, "putPixel");
    }
}

}  // namespace
