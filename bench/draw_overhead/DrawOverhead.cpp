// 10,000 alphaOffsetShader passes onto a 64 x 64 target through the shader's draw,
// against a bare GL loop of the same draws on a context of its own.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/Timing.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"

namespace {

using Clock = Bench::Clock;
using Bench::seconds;
// Enough draws that the single read-back ending each timed loop weighs little on the time per
// pass.
constexpr int kPasses = 10000;
// Only 4,096 pixels a draw, which keeps shading small so that the cost of issuing the draw shows.
constexpr int kSide = 64;

// Waits for the draws into target by copying it to a staging texture and mapping that. The mapped
// bytes are not looked at.
void finish(Media::ResourceBuffer& target)
{
    auto& d3d = Media::Direct3DService::Get();
    Platform::Gpu::ContextScope scope(*d3d.device);
    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
    d3d.device->createStagingTexture(target.texture->desc(), staging);
    d3d.context->copyResource(staging, target.texture);
    Platform::Gpu::MappedSubresource mapped;
    d3d.context->map(staging, mapped);
    d3d.context->unmap(staging);
}

// Returns the seconds for kPasses draws and one read-back. With outerScope one context scope spans
// the whole loop; without it each draw is left to manage on its own.
double layerLoop(bool outerScope)
{
    auto& set = *Resource::ShaderResources::get().set;
    Media::ResourceBuffer source(kSide, kSide, 10);
    Media::ResourceBuffer target(kSide, kSide, 10);
    // The same 0.5 and zeros that bareLoop sets as alpha and offset; four floats fill the 16 bytes
    // passed below.
    const float values[4] = {0.5f, 0.0f, 0.0f, 0.0f};
    std::shared_ptr<Platform::Gpu::Buffer> cb;
    Media::ConstantBufferCommon::create(cb, values, 16);
    // One draw and a wait before the clock starts, so that first-use work and the setup above are
    // not timed.
    set.alphaOffsetShader.draw(target, source, cb, nullptr);
    finish(target);
    const auto start = Clock::now();
    {
        // Held by pointer so that the scope can be optional and still last to the end of the
        // block, closing before finish opens its own.
        std::unique_ptr<Platform::Gpu::ContextScope> scope;
        if (outerScope) {
            scope = std::make_unique<Platform::Gpu::ContextScope>(*Media::Direct3DService::Get().device);
        }
        for (int i = 0; i < kPasses; ++i) {
            set.alphaOffsetShader.draw(target, source, cb, nullptr);
        }
    }
    finish(target);
    return seconds(Clock::now() - start);
}

// Makes the corners from the vertex number alone: 0 to 3 give (-1,-1), (1,-1), (-1,1), (1,1), a
// strip over the whole target with no vertex buffer.
const char* kVertex = "#version 450\nout gl_PerVertex { vec4 gl_Position; };\n"
                      "void main() { gl_Position = vec4((gl_VertexID & 1) != 0 ? 1.0 : -1.0,"
                      " (gl_VertexID & 2) != 0 ? 1.0 : -1.0, 0.0, 1.0); }\n";
// Texels outside the source become zero by an explicit test, because texelFetch out of range is
// undefined. At an offset of 3, pixel 61 would look up 64, which is past the last texel, 63.
const char* kPixel = "#version 450\nlayout(binding = 0) uniform sampler2D source;\nuniform float alpha;\n"
                     "uniform ivec2 offset;\nlayout(location = 0) out vec4 color;\n"
                     "void main() { ivec2 p = ivec2(gl_FragCoord.xy) + offset; ivec2 s = textureSize(source, 0);\n"
                     "  color = (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, s))) ? vec4(0.0)"
                     " : texelFetch(source, p, 0) * alpha; }\n";

// The same draws straight on GL; -1 when no context can be made.
double bareLoop()
{
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getDisplay ? getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                    : EGL_NO_DISPLAY;
    // The order matters: a display must exist before it is initialised, and the API must be bound
    // before eglCreateContext, which would otherwise make an OpenGL ES context.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API)) {
        return -1;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    // Made current without any surface, so drawing goes to the framebuffer object below.
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        return -1;
    }
    GLuint textures[2];
    glCreateTextures(GL_TEXTURE_2D, 2, textures);
    for (GLuint t : textures) {
        glTextureStorage2D(t, 1, GL_RGBA16F, kSide, kSide);
    }
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, textures[1], 0);
    // glCreateShaderProgramv links separable programs, which glUseProgramStages requires.
    const GLuint vs = glCreateShaderProgramv(GL_VERTEX_SHADER, 1, &kVertex);
    const GLuint ps = glCreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &kPixel);
    GLuint pipeline = 0, vertexArray = 0;
    glCreateProgramPipelines(1, &pipeline);
    glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vs);
    glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, ps);
    // Holds no attributes, but the core profile refuses to draw without a vertex array bound.
    glCreateVertexArrays(1, &vertexArray);
    glProgramUniform1f(ps, glGetUniformLocation(ps, "alpha"), 0.5f);
    glProgramUniform2i(ps, glGetUniformLocation(ps, "offset"), 0, 0);
    std::vector<std::uint16_t> pixels(kSide * kSide * 4);
    // Binds everything again for each draw, so the baseline pays for state calls too and not just
    // for glDrawArrays.
    const auto run = [&] {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kSide, kSide);
        glBindProgramPipeline(pipeline);
        glBindVertexArray(vertexArray);
        glBindTextureUnit(0, textures[0]);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    };
    run();
    glGetTextureImage(textures[1], 0, GL_RGBA, GL_HALF_FLOAT, static_cast<GLsizei>(pixels.size() * 2), pixels.data());
    const auto start = Clock::now();
    for (int i = 0; i < kPasses; ++i) {
        run();
    }
    // Reading the target into client memory cannot return before the draws are done, so the
    // elapsed time covers their execution.
    glGetTextureImage(textures[1], 0, GL_RGBA, GL_HALF_FLOAT, static_cast<GLsizei>(pixels.size() * 2), pixels.data());
    const double elapsed = seconds(Clock::now() - start);
    // Released first, since a context that is still current is only marked for deletion.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    return elapsed;
}

}  // namespace

int main()
{
    // Runs before the services exist and leaves no context current. A result of -1 turns the
    // ratios and the rate below into 0.0.
    const double bare = bareLoop();
    // The Direct3D service reads system.conf, installed beside the program.
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    double outer = layerLoop(true);
    double perPass = layerLoop(false);
    // Together with the two calls above this makes three rounds of each kind, of which the fastest
    // counts.
    for (int round = 1; round < 3; ++round) {
        outer = std::min(outer, layerLoop(true));
        perPass = std::min(perPass, layerLoop(false));
    }
    std::printf("%d alphaOffsetShader passes onto %dx%d\n", kPasses, kSide, kSide);
    // Seconds become a rate and a ratio: 0.26 s against a bare 0.20 s prints 38462 passes/s and
    // 1.30 x. The goal is only printed; the exit code is 0 either way.
    std::printf("one outer scope: %.0f passes/s, %.2f x the bare GL loop (goal: below 1.3 x)\n", kPasses / outer,
                bare > 0 ? outer / bare : 0.0);
    std::printf("one scope per pass: %.0f passes/s, %.2f x the bare GL loop\n", kPasses / perPass,
                bare > 0 ? perPass / bare : 0.0);
    std::printf("bare GL loop: %.0f passes/s\n", bare > 0 ? kPasses / bare : 0.0);
    return 0;
}
