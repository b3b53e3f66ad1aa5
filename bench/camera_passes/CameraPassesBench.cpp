// The camera's finishing passes on a 1920 x 1080 frame on llvmpipe, each as the camera runs it:
// lighting (one shadowed light, its map filtered first, and an ambient light), the transparency
// resolve, depth of field at "深度ぼけ" 3 and the light bloom at "拡散" 400. Against each, the same
// compiled programs drawn by a bare GL loop over the same textures in the same run (the programs'
// constants as the pass left them, its intermediate pictures made once). Goal: each pass within 1.3 x its bare loop.
// With LP_NUM_THREADS 2 and 8.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/ChildRuns.h"
#include "bench/Timing.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/object/CameraControl.h"
#include "effect/object/CameraLight.h"
#include "effect/object/CameraLightBloom.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/ShaderProgram.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace {

namespace Gpu = Platform::Gpu;
using Clock = Bench::Clock;
using Bench::median;
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr int kWarmUp = 1;
constexpr int kRounds = 3;

// Median seconds of body, each round waited for.
double timed(const std::function<void()>& body)
{
    auto& d3d = Media::Direct3DService::Get();
    std::vector<double> times;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        const auto start = Clock::now();
        body();
        {
            Gpu::ContextScope scope(*d3d.device);
            glFinish();
        }
        if (i >= kWarmUp) {
            times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    return median(times);
}

// Texels of every float format from a function of the pixel, uploaded into the texture.
void preset(Media::ResourceBuffer& buffer, int channels, const std::function<void(int, int, float*)>& texel)
{
    std::vector<float> values(std::size_t(buffer.width) * buffer.height * channels);
    for (std::uint32_t y = 0; y < buffer.height; ++y) {
        for (std::uint32_t x = 0; x < buffer.width; ++x) {
            texel(int(x), int(y), &values[(std::size_t(y) * buffer.width + x) * channels]);
        }
    }
    const GLenum format = channels == 1 ? GL_RED : channels == 2 ? GL_RG : GL_RGBA;
    auto& d3d = Media::Direct3DService::Get();
    Gpu::ContextScope scope(*d3d.device);
    glTextureSubImage2D(Gpu::GlAccess::name(*buffer.texture), 0, 0, 0, GLsizei(buffer.width), GLsizei(buffer.height),
                        format, GL_FLOAT, values.data());
}

// One draw of a full-frame quad as a bare GL program would make it, every name looked up before.
struct BareDraw {
    unsigned framebuffer = 0;
    unsigned vertexProgram = 0;
    unsigned pixelProgram = 0;
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    std::uint32_t stride = 0;
    // (unit, texture, sampler)
    std::vector<std::array<unsigned, 3>> textures;
    // (unit, texture, internal format)
    std::vector<std::array<unsigned, 3>> images;
    float width = float(kWidth);
    float height = float(kHeight);
};

unsigned textureOf(const Media::ResourceBuffer& buffer)
{
    return Gpu::GlAccess::name(*buffer.texture);
}

unsigned framebufferOf(const std::shared_ptr<Gpu::Texture>& texture)
{
    return Gpu::GlAccess::framebuffer(*texture);
}

unsigned programOf(Gpu::ShaderObject& shader, const Gpu::UnorderedSlots* images)
{
    const Gpu::GlAccess::Program* program = Gpu::shaderProgram(shader, images);
    return program != nullptr ? program->name : 0;
}

BareDraw bareDraw(unsigned framebuffer, Media::VertexShader& vertex, const Media::VertexBufferCommon& quad,
                  unsigned pixelProgram, std::vector<std::array<unsigned, 3>> textures,
                  std::vector<std::array<unsigned, 3>> images = {})
{
    return {framebuffer,
            programOf(*vertex.shader, nullptr),
            pixelProgram,
            Gpu::GlAccess::name(*vertex.inputLayout),
            Gpu::GlAccess::name(*quad.buffer),
            quad.stride,
            std::move(textures),
            std::move(images)};
}

unsigned samplerOf(std::size_t index)
{
    return Gpu::GlAccess::name(*Resource::ShaderResources::get().samplerStates.state(index));
}

// The bare loop's state around its draws: its own pipeline, the layer's told afterwards that the
// GL state changed under it.
class Bare {
public:
    Bare()
    {
        glCreateProgramPipelines(1, &pipeline_);
    }
    ~Bare()
    {
        glDeleteProgramPipelines(1, &pipeline_);
        ++Gpu::GlAccess::core(*Resource::ShaderResources::get().set->copyShader.shader)->stateEpoch;
    }
    void draw(const BareDraw& d)
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.framebuffer);
        glViewportIndexedf(0, 0.0f, 0.0f, d.width, d.height);
        glUseProgram(0);
        glUseProgramStages(pipeline_, GL_VERTEX_SHADER_BIT, d.vertexProgram);
        glUseProgramStages(pipeline_, GL_FRAGMENT_SHADER_BIT, d.pixelProgram);
        glBindProgramPipeline(pipeline_);
        for (const auto& t : d.textures) {
            glBindTextureUnit(t[0], t[1]);
            glBindSampler(t[0], t[2]);
        }
        for (const auto& i : d.images) {
            glBindImageTexture(i[0], i[1], 0, GL_FALSE, 0, GL_READ_WRITE, i[2]);
        }
        glBindVertexArray(d.vertexArray);
        glVertexArrayVertexBuffer(d.vertexArray, 0, d.vertexBuffer, 0, GLsizei(d.stride));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        if (!d.images.empty()) {
            glMemoryBarrier(GL_ALL_BARRIER_BITS);
        }
    }

private:
    unsigned pipeline_ = 0;
};

void blendOff()
{
    glDisablei(GL_BLEND, 0);
}

// One pass against its bare loop; prints the ratio and whether it meets 1.3.
bool report(const char* name, double layer, double bare)
{
    const double ratio = layer / bare;
    std::printf("  %-10s %7.2f ms, bare GL loop %7.2f ms: %.2f x (goal: at most 1.3) %s\n", name, layer * 1e3,
                bare * 1e3, ratio, ratio <= 1.3 ? "met" : "MISSED");
    return ratio <= 1.3;
}

struct Passes : Effect::OutputShaderEffect {
};

int measure()
{
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resourceService;
    auto& d3d = Media::Direct3DService::Get();
    auto& resources = Resource::ShaderResources::get();
    auto& set = *resources.set;

    // A camera at its defaults over a frame of two planes, left near and in focus, right far, with
    // stripes of background between them and a translucent band across.
    Edit::Scene scene(1, 0);
    scene.width = kWidth;
    scene.height = kHeight;
    Media::RenderBuffer frame(Gpu::kFormatRgba16Float, 1, 0);
    frame.createTexture2D(kWidth, kHeight);
    Render::RenderVideoTargetObject context;
    context.scene = &scene;
    context.view.target = &frame;
    context.object = std::make_shared<Edit::Object>(0, 0, 100);
    auto camera = std::make_shared<Effect::CameraControl>();
    camera->createResource();
    camera->depthOfField.setValueAt(3.0, 0);
    context.object->effects.list.push_back(camera);
    context.updateSectionTime();
    camera->controlVideo(context);

    const auto distance = [](int x) { return x < int(kWidth) / 2 ? 1024.0f : 3000.0f; };
    const auto drawn = [](int x, int) { return x % 240 > 12; };
    preset(*frame.getDepthBuffer(), 1, [&](int x, int y, float* t) {
        t[0] = drawn(x, y) ? 1024.0f / (20.0f * distance(x)) : 0.0f;
    });
    preset(*frame.getNormalBuffer(), 4, [&](int x, int y, float* t) {
        t[0] = 0.3f * std::sin(float(x) * 0.01f);
        t[1] = 0.3f * std::cos(float(y) * 0.013f);
        t[2] = -1.0f;
        t[3] = drawn(x, y) ? 0.6f : -1.0f;
    });
    preset(*frame.getTransparentDepthBuffer(), 1, [&](int x, int y, float* t) {
        t[0] = y > 400 && y < 600 ? 1024.0f / (20.0f * 900.0f) : 0.0f;
    });
    preset(*frame.getTransparentBuffer(), 4, [&](int, int y, float* t) {
        const float a = y > 400 && y < 600 ? 0.5f : 0.0f;
        t[0] = 0.2f * a;
        t[1] = 0.3f * a;
        t[2] = 0.5f * a;
        t[3] = a;
    });
    preset(*frame.getNormalTransparentBuffer(), 4, [](int, int y, float* t) {
        t[0] = 0.0f;
        t[1] = 0.0f;
        t[2] = -1.0f;
        t[3] = y > 400 && y < 600 ? 0.4f : -1.0f;
    });
    const float white[3] = {1.0f, 1.0f, 1.0f};
    Media::RenderBuffer::Light ambient;
    ambient.type = 0;
    ambient.col[0] = ambient.col[1] = ambient.col[2] = 0.3f;
    frame.lights = {Effect::CameraLight::entryFor(0, 30, 0, 70, white, true, 20000), ambient};
    frame.shadowBuffers.resize(2);
    frame.getShadowBuffer(0);
    const auto rays = Effect::CameraControl::getCornerRays(float(kWidth), float(kHeight), camera->recordFor(context));
    Effect::CameraLightBloom bloom;
    bloom.createResource();
    Passes passes;
    const std::uint32_t frameFormat = Gpu::formatInfo(frame.format)->internal;
    const GLenum r32f = Gpu::formatInfo(Gpu::kFormatR32Float)->internal;

    bool met = true;
    // Lighting: the frame lit by the normals and the depth, then the translucent layer by its own.
    {
        const double layer = timed([&] { passes.applyLighting(context, frame, rays); });
        const unsigned program = programOf(*set.lightingPixelShader.shader, nullptr);
        const unsigned sampler = samplerOf(7);
        // The shadow map filtered across and down, as the pass does it before lighting.
        Media::ResourceBuffer& map = *frame.getShadowBuffer(0);
        Media::ResourceBuffer across(map.width + 4, map.height, Gpu::kFormatRg32Float);
        Media::ResourceBuffer both(map.width + 4, map.height + 4, Gpu::kFormatRg32Float);
        const auto filter = [&](Media::PixelShader& shader, Media::ResourceBuffer& from, Media::ResourceBuffer& to) {
            BareDraw d = bareDraw(framebufferOf(to.texture), set.positionVertexShader, set.positionQuad,
                                  programOf(*shader.shader, nullptr), {{0, textureOf(from), sampler}});
            d.width = float(to.width);
            d.height = float(to.height);
            return d;
        };
        const unsigned shadow = textureOf(both);
        const auto lit = [&](unsigned target, Media::ResourceBuffer& normals, Media::ResourceBuffer& depth) {
            return bareDraw(target, set.lightingVertexShader, set.normalQuadBuffer, program,
                            {{0, textureOf(normals), sampler}, {1, textureOf(depth), sampler}, {2, shadow, sampler}});
        };
        const BareDraw draws[4] = {
            filter(set.shadowMomentsXShader, map, across), filter(set.shadowMomentsYShader, across, both),
            lit(framebufferOf(frame.texture), *frame.getNormalBuffer(), *frame.getDepthBuffer()),
            lit(framebufferOf(frame.getTransparentBuffer()->texture), *frame.getNormalTransparentBuffer(),
                *frame.getTransparentDepthBuffer())};
        const double bare = timed([&] {
            Gpu::ContextScope scope(*d3d.device);
            Bare loop;
            // The filter replaces, the lighting multiplies the target as the pass left the blend.
            blendOff();
            loop.draw(draws[0]);
            loop.draw(draws[1]);
            glEnablei(GL_BLEND, 0);
            loop.draw(draws[2]);
            loop.draw(draws[3]);
        });
        met = report("lighting", layer, bare) && met;
    }
    // The resolve: the translucent layer over the frame where it lies in front.
    {
        const double layer = timed([&] { passes.resolveTransparency(frame); });
        Gpu::UnorderedSlots images;
        images[1] = frame.getDepthBuffer()->unorderedAccessView;
        images[2] = frame.getTransparentBuffer()->unorderedAccessView;
        images[3] = frame.getTransparentDepthBuffer()->unorderedAccessView;
        const BareDraw draw = bareDraw(framebufferOf(frame.texture), set.positionVertexShader, set.positionQuad,
                                       programOf(*set.transparentResolveShader.shader, &images), {},
                                       {{1, textureOf(*frame.getDepthBuffer()), r32f},
                                        {2, textureOf(*frame.getTransparentBuffer()), frameFormat},
                                        {3, textureOf(*frame.getTransparentDepthBuffer()), r32f}});
        const double bare = timed([&] {
            Gpu::ContextScope scope(*d3d.device);
            Bare loop;
            loop.draw(draw);
        });
        met = report("resolve", layer, bare) && met;
    }
    // Depth of field: the radius picture, a copy of the frame, the blur back into the frame.
    {
        const double layer = timed([&] { passes.applyDepthOfField(context, 3.0f); });
        Media::ResourceBuffer radii(kWidth, kHeight, Gpu::kFormatR32Float);
        radii.createRenderTargetView();
        Media::ResourceBuffer copy(kWidth, kHeight, d3d.pixelFormat);
        const unsigned none = 0;
        const BareDraw radius = bareDraw(framebufferOf(radii.texture), set.positionVertexShader, set.positionQuad,
                                         programOf(*set.focusBlurRadiusShader.shader, nullptr),
                                         {{0, textureOf(*frame.getDepthBuffer()), none},
                                          {1, textureOf(*frame.getTransparentDepthBuffer()), none},
                                          {2, textureOf(*frame.getTransparentBuffer()), none}});
        const BareDraw blur = bareDraw(framebufferOf(frame.texture), set.positionVertexShader, set.positionQuad,
                                       programOf(*set.focusBlurShader.shader, nullptr),
                                       {{0, textureOf(copy), samplerOf(1)}, {1, textureOf(radii), samplerOf(1)}});
        const double bare = timed([&] {
            Gpu::ContextScope scope(*d3d.device);
            Bare loop;
            blendOff();
            loop.draw(radius);
            glCopyImageSubData(Gpu::GlAccess::name(*frame.texture), GL_TEXTURE_2D, 0, 0, 0, 0, textureOf(copy),
                               GL_TEXTURE_2D, 0, 0, 0, 0, kWidth, kHeight, 1);
            loop.draw(blur);
        });
        met = report("depth blur", layer, bare) && met;
    }
    // Bloom: a copy of the frame blurred ever wider by the two box passes, added back four times.
    {
        const double layer = timed([&] { bloom.controlVideo(context); });
        Media::ResourceBuffer a(kWidth, kHeight, d3d.pixelFormat);
        Media::ResourceBuffer b(kWidth, kHeight, d3d.pixelFormat);
        a.createRenderTargetView();
        b.createRenderTargetView();
        // The box shaders loaded from the same compiled blobs as the effect's (which keeps its own
        // private); their radius is set as uniforms at each blur.
        Effect::CameraLightBloom::CommonResource boxes;
        auto* horizontal = Gpu::shaderProgram(*boxes.horizontal.shader, nullptr);
        auto* vertical = Gpu::shaderProgram(*boxes.vertical.shader, nullptr);
        const BareDraw across = bareDraw(framebufferOf(b.texture), set.positionVertexShader, set.positionQuad,
                                         horizontal->name, {{0, textureOf(a), 0}});
        const BareDraw down = bareDraw(framebufferOf(a.texture), set.positionVertexShader, set.positionQuad,
                                       vertical->name, {{0, textureOf(b), 0}});
        const BareDraw add = bareDraw(framebufferOf(frame.texture), set.positionVertexShader, set.positionQuad,
                                      programOf(*set.copyShader.shader, nullptr), {{0, textureOf(a), 0}});
        const std::vector<Effect::CameraLightBloom::Step> steps = Effect::CameraLightBloom::plan(100.0, 400.0);
        const double bare = timed([&] {
            Gpu::ContextScope scope(*d3d.device);
            Bare loop;
            glCopyImageSubData(Gpu::GlAccess::name(*frame.texture), GL_TEXTURE_2D, 0, 0, 0, 0, textureOf(a),
                               GL_TEXTURE_2D, 0, 0, 0, 0, kWidth, kHeight, 1);
            for (const auto& step : steps) {
                if (step.radius < 0) {
                    glEnablei(GL_BLEND, 0);
                    glBlendFuncSeparatei(0, GL_CONSTANT_COLOR, GL_ONE, GL_CONSTANT_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    glBlendEquationSeparatei(0, GL_FUNC_ADD, GL_FUNC_ADD);
                    glBlendColor(step.factor, step.factor, step.factor, step.factor);
                    loop.draw(add);
                    continue;
                }
                blendOff();
                const float divide = 1.0f / float(2 * step.radius + 1);
                for (const auto* program : {horizontal, vertical}) {
                    glProgramUniform1i(program->name, program->locations.at(0).at(0).at(0), step.radius);
                    glProgramUniform1f(program->name, program->locations.at(0).at(1).at(0), divide);
                }
                loop.draw(across);
                loop.draw(down);
            }
        });
        met = report("bloom", layer, bare) && met;
    }
    std::fflush(stdout);
    return met ? 0 : 2;
}

}  // namespace

int main(int /*argc*/, char** argv)
{
    return Bench::runPerThreadCount(argv[0], {"2", "8"}, [] {
        const char* threads = std::getenv("LP_NUM_THREADS");
        std::printf("LP_NUM_THREADS=%s:\n", threads ? threads : "(default)");
        return measure();
    });
}
