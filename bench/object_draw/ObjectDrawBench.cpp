// A 1280 x 720 picture scaled to 80 % and turned 30 degrees plus 0.1 degree a frame, drawn as a
// vertex-list quad into a 1920 x 1080 RGBA16F frame through shader sets 0, 1 and 2 and read back
// each frame; against ffmpeg making the same frames (scale, rotate, overlay onto a colour source,
// rgba) in the same run, with as many filter threads as llvmpipe has. With 2 and 8 threads.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
#include "media/VertexListQuadPosUvCommon.h"
#include "media/resource/ResourceService.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"

namespace {

using Clock = Bench::Clock;
using Bench::median;
using Bench::seconds;
constexpr std::uint32_t kPictureWidth = 1280;
constexpr std::uint32_t kPictureHeight = 720;
constexpr std::uint32_t kFrameWidth = 1920;
constexpr std::uint32_t kFrameHeight = 1080;
constexpr int kWarmUp = 5;
constexpr int kFrames = 60;
// ffmpeg's own start-up is taken out by timing a short run beside the long one.
constexpr int kFfmpegShort = 10;
constexpr int kFfmpegLong = 130;
constexpr double kPi = 3.14159265358979323846;

// Opaque, with detail at every scale so that the sampling does real work.
std::vector<std::uint8_t> picture()
{
    std::vector<std::uint8_t> rgba(std::size_t(kPictureWidth) * kPictureHeight * 4);
    for (std::uint32_t y = 0; y < kPictureHeight; ++y) {
        for (std::uint32_t x = 0; x < kPictureWidth; ++x) {
            std::uint8_t* p = rgba.data() + (std::size_t(y) * kPictureWidth + x) * 4;
            const bool check = ((x / 40) + (y / 40)) % 2 == 0;
            p[0] = static_cast<std::uint8_t>(x * 255 / kPictureWidth);
            p[1] = static_cast<std::uint8_t>(y * 255 / kPictureHeight);
            p[2] = check ? 220 : static_cast<std::uint8_t>((x ^ y) & 0xFF);
            p[3] = 255;
        }
    }
    return rgba;
}

// Row-vector transform of the quad's pixels: scale, turn clockwise on the y-down frame, then
// to clip space at depth 0.5. The constant buffer holds it transposed (one row a register).
void objectMatrix(double degrees, float out[4][4])
{
    const double a = degrees * kPi / 180.0;
    const double c = std::cos(a) * 0.8;
    const double s = std::sin(a) * 0.8;
    const double sx = 2.0 / kFrameWidth;
    const double sy = -2.0 / kFrameHeight;
    const double m[4][4] = {
        {c * sx, s * sy, 0, 0},
        {-s * sx, c * sy, 0, 0},
        {0, 0, 1, 0},
        {0, 0, 0.5, 1},
    };
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            out[r][k] = static_cast<float>(m[k][r]);
        }
    }
}

// Median time of one frame; without the quad, what the frame costs besides the draw
// (clears, binds, read-back).
double drawFrames(int shaderSet, Media::ResourceBuffer& source, Media::RenderBuffer& frame, bool drawQuad)
{
    auto& d3d = Media::Direct3DService::Get();
    auto& resources = Resource::ShaderResources::get();
    auto& set = *resources.set;
    // As the object drawing does: the buffers of the set taken through their getters each frame,
    // after the frame's clear of them.
    const auto auxiliaryViews = [&] {
        std::vector<std::shared_ptr<Platform::Gpu::UnorderedAccessView>> views;
        std::vector<Media::ResourceBuffer*> buffers = {frame.getDepthBuffer(), frame.getTransparentBuffer(),
                                                       frame.getTransparentDepthBuffer()};
        if (shaderSet == 2) {
            buffers.push_back(frame.getNormalBuffer());
            buffers.push_back(frame.getNormalTransparentBuffer());
        }
        for (auto* buffer : buffers) {
            if (!buffer->unorderedAccessView) {
                buffer->createUnorderedAccessView();
            }
            views.push_back(buffer->unorderedAccessView);
        }
        return views;
    };
    auto& constant = set.objectConstantData;
    constant.alpha = 1.0f;
    constant.blend = 0;
    constant.shine = 0.5f;
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            constant.normalWorld[i][k] = i == k ? 1.0f : 0.0f;
        }
    }
    const float opaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<double> times;
    std::size_t bytes = 0;
    for (int i = 0; i < kWarmUp + kFrames; ++i) {
        const auto start = Clock::now();
        objectMatrix(30.0 + 0.1 * i, constant.projection);
        auto* quad = Media::VertexListQuadPosUvCommon::getQuad(kPictureWidth, kPictureHeight);
        {
            Platform::Gpu::ContextScope scope(*d3d.device);
            d3d.context->clearRenderTargetView(frame.createRenderTargetView(), opaqueBlack);
            if (shaderSet > 0) {
                frame.clearAuxiliaryBuffers();
                const auto views = auxiliaryViews();
                d3d.setRenderTargetAndUnorderedAccessViews(frame, static_cast<std::uint32_t>(views.size()),
                                                           views.data());
            } else {
                d3d.setRenderTarget(frame);
            }
            d3d.context->updateSubresource(set.objectConstantBuffer, &constant);
            d3d.context->vsSetConstantBuffer(0, set.objectConstantBuffer);
            d3d.context->psSetConstantBuffer(0, set.objectConstantBuffer);
            d3d.context->psSetShaderResource(0, source.shaderResourceView);
            d3d.bindPixelSampler0(resources.samplerStates.state(0));
            d3d.bindRasterizerState(resources.rasterizerStates.state(0));
            d3d.bindBlendState(resources.blendStates.state(0), nullptr);
            switch (shaderSet) {
            case 0: quad->useShaderSet0(); break;
            case 1: quad->useShaderSet1(); break;
            default: quad->useShaderSet2(); break;
            }
            if (drawQuad && shaderSet == 2) {
                quad->drawWithNormal();
            } else if (drawQuad) {
                quad->draw();
            }
            d3d.context->psSetShaderResource(0, nullptr);
            d3d.context->setRenderTarget(nullptr);
        }
        const auto back = frame.copyToImageBuffer();
        bytes = back->pixels.size;
        if (i >= kWarmUp) {
            times.push_back(seconds(Clock::now() - start));
        }
    }
    if (bytes < std::size_t(kFrameWidth) * kFrameHeight * 8) {
        std::fprintf(stderr, "set %d: short read-back (%zu bytes)\n", shaderSet, bytes);
        return -1.0;
    }
    return median(times);
}

// Wall time of ffmpeg making `frames` frames; negative when it fails.
double ffmpegRun(const std::string& input, const std::string& threads, int frames)
{
    const std::string graph = "[in]loop=loop=-1:size=1:start=0,scale=1024:576,"
                              "rotate=a='(30+0.1*n)*PI/180':ow='hypot(iw,ih)':oh=ow:c=none[o];"
                              "color=c=black:s=1920x1080:r=25,format=rgba[bg];"
                              "[bg][o]overlay=x=(W-w)/2:y=(H-h)/2:format=rgb,format=rgba[out]";
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -filter_threads " + threads
                                + " -f rawvideo -pix_fmt rgba -s 1280x720 -framerate 25 -i '" + input + "' -vf \""
                                + graph + "\" -frames:v " + std::to_string(frames) + " -f null -";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double elapsed = seconds(Clock::now() - start);
    return status == 0 ? elapsed : -1.0;
}

int measure()
{
    const char* threadsVariable = std::getenv("LP_NUM_THREADS");
    const std::string threads = threadsVariable ? threadsVariable : "8";
    const auto rgba = picture();
    const std::filesystem::path input
        = std::filesystem::temp_directory_path() / ("object_draw_" + std::to_string(::getpid()) + ".rgba");
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(rgba.data()),
                                                 static_cast<std::streamsize>(rgba.size()));

    // ffmpeg first, alone: the best of two runs of each length.
    double shortRun = 1e9;
    double longRun = 1e9;
    for (int round = 0; round < 2; ++round) {
        shortRun = std::min(shortRun, ffmpegRun(input.string(), threads, kFfmpegShort));
        longRun = std::min(longRun, ffmpegRun(input.string(), threads, kFfmpegLong));
    }
    std::filesystem::remove(input);
    if (shortRun < 0 || longRun < 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    const double ffmpegFrame = (longRun - shortRun) / (kFfmpegLong - kFfmpegShort);

    // The Direct3D service reads system.conf, installed beside the program.
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    auto image = Media::ImageBuffer::makeShared(28, kPictureWidth, kPictureHeight, 0);
    std::memcpy(image->pixels.data, rgba.data(), rgba.size());
    auto source = Media::ResourceBuffer::makeShared(*image);
    source->createShaderResourceView();
    Media::RenderBuffer frame(10, 1, 0);
    frame.createTexture2D(kFrameWidth, kFrameHeight);

    double perFrame[3] = {};
    double besides[3] = {};
    for (int s = 0; s < 3; ++s) {
        perFrame[s] = drawFrames(s, *source, frame, true);
        besides[s] = drawFrames(s, *source, frame, false);
        if (perFrame[s] <= 0 || besides[s] <= 0) {
            return 1;
        }
    }
    const double goal0 = (1.0 / perFrame[0]) / (1.0 / ffmpegFrame);
    const double goal1 = perFrame[1] / perFrame[0];
    const double goal2 = perFrame[2] / perFrame[0];
    std::printf("LP_NUM_THREADS=%s, ffmpeg -filter_threads %s: ffmpeg %.1f frames/s\n", threads.c_str(),
                threads.c_str(), 1.0 / ffmpegFrame);
    std::printf("  set 0: %.1f frames/s = %.2f x ffmpeg (goal: at least 0.7) %s\n", 1.0 / perFrame[0], goal0,
                goal0 >= 0.7 ? "met" : "MISSED");
    std::printf("  set 1: %.1f frames/s, %.2f x the time of set 0 (goal: at most 1.3) %s\n", 1.0 / perFrame[1],
                goal1, goal1 <= 1.3 ? "met" : "MISSED");
    std::printf("  set 2: %.1f frames/s, %.2f x the time of set 0 (goal: at most 1.6) %s\n", 1.0 / perFrame[2], goal2,
                goal2 <= 1.6 ? "met" : "MISSED");
    for (int s = 0; s < 3; ++s) {
        std::printf("  set %d frame %.2f ms: draw %.2f ms, clears, binds and read-back %.2f ms\n", s,
                    perFrame[s] * 1e3, (perFrame[s] - besides[s]) * 1e3, besides[s] * 1e3);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int /*argc*/, char** argv)
{
    return Bench::runPerThreadCount(argv[0], {"2", "8"}, measure);
}
