// One 1920 x 1080 RGBA16F frame up to the GPU, through one full-screen pass and
// back, compared with a memcpy of the same bytes; with 8 and with 2 llvmpipe threads.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ChildRuns.h"
#include "bench/Timing.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/shader/HlslCompiler.h"
#include "shaders/BuiltinShader.h"

namespace {

using Clock = Bench::Clock;
using Bench::median;
using Bench::seconds;
// At 8 bytes a pixel this frame size comes to 1920 * 1080 * 8 = 16,588,800 bytes, the amount each
// memcpy below moves.
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr int kFrames = 40;

// The corners come from the bits of the vertex number, so no vertex buffer is bound: 0, 1, 2 and 3
// give (-1,-1), (1,-1), (-1,1) and (1,1), which as a strip of two triangles cover the whole
// target.
const char* kQuad = R"(
float4 main(uint id : SV_VertexID) : SV_Position
{
    return float4((id & 1) ? 1.0 : -1.0, (id & 2) ? 1.0 : -1.0, 0.0, 1.0);
}
)";

// Returns 0 once the result line is printed and 1 when a shader can't be made or a frame comes
// back too short.
int measure()
{
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> holder;
    auto& service = Media::Direct3DService::Get();
    std::vector<std::uint8_t> blob;
    std::string messages;
    if (!Platform::Gpu::Shader::compileHlsl("quad.hlsl", kQuad, "main", Platform::Gpu::Shader::Stage::Vertex, blob,
                                            messages)) {
        std::fprintf(stderr, "%s\n", messages.c_str());
        return 1;
    }
    std::shared_ptr<Platform::Gpu::ShaderObject> vs, ps;
    const auto* copy = Shaders::findBuiltinShader("copyShader");
    if (service.device->createVertexShader(blob.data(), blob.size(), vs) < 0
        || service.device->createPixelShader(copy->blob, copy->size, ps) < 0) {
        return 1;
    }
    // The strip's first triangle runs counter-clockwise on screen, which Direct3D's default rules
    // treat as a back face and drop, hence a state without culling.
    std::shared_ptr<Platform::Gpu::RasterizerState> noCull;
    Platform::Gpu::RasterizerDesc rd;
    rd.cullMode = 1;
    service.device->createRasterizerState(rd, noCull);

    auto image = Media::ImageBuffer::makeShared(10, kWidth, kHeight, 0);
    for (std::size_t i = 0; i < image->pixels.size; ++i) {
        // 13 is odd, so every run of 256 bytes holds each byte value once before the pattern
        // repeats.
        image->pixels.data[i] = static_cast<std::uint8_t>(i * 13);
    }
    const std::size_t bytes = std::size_t(kWidth) * kHeight * 8;
    Media::RenderBuffer target(10, 1, 0);
    target.createTexture2D(kWidth, kHeight);

    // The source buffer is built anew on each call, so creating it and its view is part of the
    // measured round trip, while the image and the target are reused.
    auto frame = [&] {
        auto source = Media::ResourceBuffer::makeShared(*image);
        {
            Platform::Gpu::ContextScope scope(*service.device);
            source->createShaderResourceView();
            service.setRenderTarget(target);
            service.context->vsSetShader(vs);
            service.context->psSetShader(ps);
            service.context->psSetShaderResource(0, source->shaderResourceView);
            service.context->setRasterizerState(noCull);
            service.context->setBlendState(nullptr, nullptr, 0xFFFFFFFF);
            service.context->setPrimitiveTopology(Platform::Gpu::kTopologyTriangleStrip);
            service.context->draw(4, 0);
            // The source slot and the target are released before the target is read back and
            // before the source goes out of scope.
            service.context->psSetShaderResource(0, nullptr);
            service.context->setRenderTarget(nullptr);
        }
        return target.copyToImageBuffer();
    };
    // Three untimed frames first, so that one-time setup costs stay out of the samples.
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    // Medians: the machine may be shared, and a median shrugs off the odd slow step.
    std::vector<double> frames, copies;
    for (int i = 0; i < kFrames; ++i) {
        const auto start = Clock::now();
        const auto back = frame();
        frames.push_back(seconds(Clock::now() - start));
        // The time is already stored here, so neither this check nor freeing the returned image is
        // counted. A larger buffer is accepted, a smaller one ends the run.
        if (back->pixels.size < bytes) {
            return 1;
        }
    }
    // Filling both buffers touches their pages beforehand, so the copies don't pay for page
    // faults.
    std::vector<std::uint8_t> a(bytes, 1), b(bytes, 2);
    for (int i = 0; i < kFrames; ++i) {
        const auto start = Clock::now();
        // Even rounds copy a to b, odd rounds b to a.
        std::memcpy(i % 2 ? a.data() : b.data(), i % 2 ? b.data() : a.data(), bytes);
        copies.push_back(seconds(Clock::now() - start));
    }
    const double perFrame = median(frames);
    const double perCopy = median(copies);
    const char* threads = std::getenv("LP_NUM_THREADS");
    // For example, a 10 ms frame against a 2 ms copy prints 100.0 frames/s and 5.0 x memcpy.
    std::printf("LP_NUM_THREADS=%s: %.1f frames/s, round trip %.2f ms = %.1f x memcpy of %zu bytes (%.2f ms)\n",
                threads ? threads : "(default)", 1.0 / perFrame, perFrame * 1e3, perFrame / perCopy, bytes,
                perCopy * 1e3);
    return 0;
}

}  // namespace

int main(int /*argc*/, char** argv)
{
    return Bench::runPerThreadCount(argv[0], {"8", "2"}, measure);
}
