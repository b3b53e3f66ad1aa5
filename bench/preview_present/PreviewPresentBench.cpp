// Speed goals of presenting a 1920 × 1080 RGBA capture in the preview, as playback does
// for every frame: at 100 % (bitmap made and drawn) within four bare copies of the frame's
// bytes, and fitted into 960 × 540 (bitmap made, shrunk and drawn) within three times
// libswscale's area scaling of the same frame to that size. The bitmap is made as the
// preview makes it: written into the previous frame's bitmap of the same size. Prints the times; the exit
// code is 1 when a goal is missed.

#include "media/ImageBuffer.h"
#include "media/RenderTargetWindow.h"
#include "platform/draw/Bitmap.h"
#include "platform/ui/GuiApplication.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFitWidth = 960;
constexpr int kFitHeight = 540;
constexpr int kRuns = 21;

double medianMs(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// An opaque frame whose every pixel differs from its neighbours.
Media::ImageBuffer makeCapture()
{
    Media::ImageBuffer image(28, kWidth, kHeight, kWidth * 4);
    auto* bytes = static_cast<std::uint8_t*>(image.pixels.data);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = bytes + (static_cast<std::size_t>(y) * kWidth + x) * 4;
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(x + y * 3);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = 255;
        }
    }
    return image;
}

bool fullZoom(const Media::ImageBuffer& capture)
{
    const std::size_t bytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
    std::vector<std::uint8_t> copy(bytes);
    const double memcpyMs = medianMs([&] {
        std::memcpy(copy.data(), capture.pixels.data, bytes);
        // Keeps the copy from being optimised away.
        copy[static_cast<std::size_t>(copy[0]) % bytes] ^= 1;
    });
    Media::RenderTargetWindow window;
    window.createRenderTarget(nullptr);
    window.resize(kWidth, kHeight);
    auto bitmap = capture.createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Premultiplied);
    const double presentMs = medianMs([&] {
        capture.updateRenderTargetBitmap(*bitmap, Media::ImageBuffer::AlphaMode::Premultiplied);
        Media::RenderTarget::DrawScope scope(window);
        window.drawBitmap(bitmap.get(), 0, 0, kWidth, kHeight, 1.0f, Platform::Draw::Interpolation::NearestNeighbor);
    });
    std::printf("100 %%: present %.2f ms, memcpy %.2f ms, ratio %.2f (goal 4)\n", presentMs, memcpyMs,
                presentMs / memcpyMs);
    return presentMs <= 4.0 * memcpyMs;
}

bool fitted(const Media::ImageBuffer& capture)
{
    SwsContext* context = sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGBA, kFitWidth, kFitHeight, AV_PIX_FMT_RGBA,
                                         SWS_AREA, nullptr, nullptr, nullptr);
    if (context == nullptr) {
        std::printf("no swscale context\n");
        return false;
    }
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(kFitWidth) * kFitHeight * 4);
    const std::uint8_t* sourcePlanes[4] = {static_cast<const std::uint8_t*>(capture.pixels.data), nullptr, nullptr,
                                           nullptr};
    const int sourceStrides[4] = {kWidth * 4, 0, 0, 0};
    std::uint8_t* targetPlanes[4] = {scaled.data(), nullptr, nullptr, nullptr};
    const int targetStrides[4] = {kFitWidth * 4, 0, 0, 0};
    const double swsMs = medianMs(
        [&] { sws_scale(context, sourcePlanes, sourceStrides, 0, kHeight, targetPlanes, targetStrides); });
    sws_freeContext(context);

    Media::RenderTargetWindow window;
    window.createRenderTarget(nullptr);
    window.resize(kFitWidth, kFitHeight);
    auto bitmap = capture.createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Premultiplied);
    const double presentMs = medianMs([&] {
        capture.updateRenderTargetBitmap(*bitmap, Media::ImageBuffer::AlphaMode::Premultiplied);
        Media::RenderTarget::DrawScope scope(window);
        window.drawBitmap(bitmap.get(), 0, 0, kFitWidth, kFitHeight, 1.0f,
                          Platform::Draw::Interpolation::MultiSampleLinear);
    });
    std::printf("fit: present %.2f ms, swscale area %.2f ms, ratio %.2f (goal 3)\n", presentMs, swsMs,
                presentMs / swsMs);
    return presentMs <= 3.0 * swsMs;
}

}  // namespace

int main(int argc, char** argv)
{
    Platform::Ui::GuiApplication app(argc, argv);
    const Media::ImageBuffer capture = makeCapture();
    const bool full = fullZoom(capture);
    const bool fit = fitted(capture);
    return full && fit ? 0 : 1;
}
