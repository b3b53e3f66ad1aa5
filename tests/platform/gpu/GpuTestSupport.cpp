/*
 * Gives the GPU tests one shared device and context, and the steps that lead from HLSL text to
 * pixels on the CPU. Text is compiled to a blob, the blob becomes a shader object, a quad drawn
 * with it fills a target, and the target is copied to a staging texture whose bytes are returned.
 * The device and the fixed draw state are function-local statics, created on first use and kept
 * for later tests. Bindings live in the shared context, so what a test binds itself it also has to
 * unbind.
 */
#include "GpuTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/gpu/shader/HlslCompiler.h"

namespace GpuTest {

using namespace Platform::Gpu;

// Ids 0 to 3 give (-1,-1), (1,-1), (-1,1) and (1,1), the corner order a triangle strip needs to
// cover the target without a vertex buffer.
const char* kQuadVertexShader = R"(
float4 main(uint id : SV_VertexID) : SV_Position
{
    return float4((id & 1) ? 1.0 : -1.0, (id & 2) ? 1.0 : -1.0, 0.0, 1.0);
}
)";

const char* kCopyPixelShader = R"(
Texture2D texture0 : register(t0);
float4 main(float4 pos : SV_Position) : SV_Target
{
    return texture0.Load(int3(pos.xy, 0));
}
)";

Gpu& gpu()
{
    static Gpu g = [] {
        Gpu made;
        const HResult hr = Device::create(made.device, made.context);
        if (hr < 0) {
            ADD_FAILURE() << "no GPU device";
        }
        return made;
    }();
    return g;
}

std::vector<std::uint8_t> compile(const std::string& text, const std::string& profile, const std::string& entry,
                                  const std::string& sourceName)
{
    Platform::Gpu::Shader::Stage stage{};
    // EXPECT is used because ASSERT can't return from a non-void function; after a failure the
    // code runs on with the zero-initialised stage.
    EXPECT_TRUE(Platform::Gpu::Shader::stageOfProfile(profile, stage));
    std::vector<std::uint8_t> blob;
    std::string messages;
    EXPECT_TRUE(Platform::Gpu::Shader::compileHlsl(sourceName, text, entry, stage, blob, messages)) << messages;
    return blob;
}

std::shared_ptr<ShaderObject> shader(const std::string& text, const std::string& profile)
{
    const auto blob = compile(text, profile);
    std::shared_ptr<ShaderObject> made;
    HResult hr = 0;
    // The first letter of the profile picks the stage, so "vs_5_0" makes a vertex shader; letters
    // other than v and p go to compute.
    if (profile[0] == 'v') {
        hr = gpu().device->createVertexShader(blob.data(), blob.size(), made);
    } else if (profile[0] == 'p') {
        hr = gpu().device->createPixelShader(blob.data(), blob.size(), made);
    } else {
        hr = gpu().device->createComputeShader(blob.data(), blob.size(), made);
    }
    EXPECT_EQ(hr, 0);
    return made;
}

std::shared_ptr<Texture> texture(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t bind,
                                 const void* data, std::uint32_t pitch, std::uint32_t samples)
{
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.bindFlags = bind;
    desc.sampleCount = samples;
    SubresourceData initial{data, pitch, 0};
    std::shared_ptr<Texture> made;
    EXPECT_EQ(gpu().device->createTexture2D(desc, data ? &initial : nullptr, made), 0);
    return made;
}

std::vector<std::uint8_t> readBack(const std::shared_ptr<Texture>& source)
{
    std::shared_ptr<StagingTexture> staging;
    TextureDesc desc = source->desc();
    desc.bindFlags = 0;
    EXPECT_EQ(gpu().device->createStagingTexture(desc, staging), 0);
    EXPECT_EQ(gpu().context->copyResource(staging, source), 0);
    MappedSubresource mapped;
    EXPECT_EQ(gpu().context->map(staging, mapped), 0);
    // The row pitch comes from the mapping, and the bytes are copied out before unmap ends access
    // to them.
    const std::size_t size = static_cast<std::size_t>(mapped.rowPitch) * desc.height;
    std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(mapped.data),
                                    static_cast<const std::uint8_t*>(mapped.data) + size);
    gpu().context->unmap(staging);
    return bytes;
}

void pass(const std::shared_ptr<Texture>& target, const std::shared_ptr<ShaderObject>& ps,
          const std::shared_ptr<Texture>& source)
{
    static const auto vs = shader(kQuadVertexShader, "vs_5_0");
    static const auto noCull = [] {
        std::shared_ptr<RasterizerState> state;
        RasterizerDesc desc;
        desc.cullMode = 1;
        gpu().device->createRasterizerState(desc, state);
        return state;
    }();
    auto& context = *gpu().context;
    std::shared_ptr<RenderTargetView> rtv;
    ASSERT_EQ(gpu().device->createRenderTargetView(target, rtv), 0);
    std::shared_ptr<ShaderResourceView> srv;
    // With a null source the view stays null and slot 0 is bound empty; slots from 1 up are left
    // as the caller set them.
    if (source) {
        ASSERT_EQ(gpu().device->createShaderResourceView(source, srv), 0);
    }
    context.setRenderTarget(rtv);
    context.setViewport({0, 0, float(target->desc().width), float(target->desc().height), 0, 1});
    context.vsSetShader(vs);
    context.psSetShader(ps);
    context.psSetShaderResource(0, srv);
    context.setRasterizerState(noCull);
    context.setBlendState(nullptr, nullptr, 0xffffffff);
    context.setPrimitiveTopology(kTopologyTriangleStrip);
    ASSERT_EQ(context.draw(4, 0), 0);
    context.psSetShaderResource(0, nullptr);
    context.setRenderTarget(nullptr);
}

float halfToFloat(std::uint16_t h)
{
    const int sign = (h >> 15) & 1;
    const int exponent = (h >> 10) & 0x1f;
    const int mantissa = h & 0x3ff;
    float value = 0.0f;
    if (exponent == 0) {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa ? NAN : INFINITY;
    } else {
        // The implicit leading bit is added as 1024, and 25 is the bias 15 plus the 10 mantissa
        // bits. For 0x4100 the exponent is 16 and the mantissa 256, so 1280 * 2^-9 = 2.5.
        value = std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
    }
    return sign ? -value : value;
}

}  // namespace GpuTest
