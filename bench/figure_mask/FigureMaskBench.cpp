// Figures and wipe masks at 1920 x 1080 against the GPU work they stand beside, in one run:
// the filled star and the circle wipe at progress 0.5 each within 4 x one plain upload of a
// format-10 texture of that size, and an image mask at 0.5 within 1.5 x one copy-shader pass.
// Every step ends with a one-texel read-back, so that the GPU's work is inside the time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/MediaHooks.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/ContextScope.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr int kRuns = 15;

// Waits until the buffer's texel (0, 0) can be read: the work that writes it is done.
void settle(Media::ResourceBuffer& buffer)
{
    auto& d3d = Media::Direct3DService::Get();
    Media::ResourceBuffer texel(1, 1, buffer.format);
    texel.copyFromRegion(buffer, 0, 0, 1, 1);
    Platform::Gpu::ContextScope scope(*d3d.device);
    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
    d3d.device->createStagingTexture(texel.texture->desc(), staging);
    d3d.context->copyResource(staging, texel.texture);
    Platform::Gpu::MappedSubresource mapped;
    if (d3d.context->map(staging, mapped) >= 0) {
        d3d.context->unmap(staging);
    }
}

double medianSeconds(const std::function<std::unique_ptr<Media::ResourceBuffer>()>& step)
{
    for (int i = 0; i < 2; ++i) {
        settle(*step());
    }
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        auto made = step();
        settle(*made);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool report(const char* what, double seconds, const char* baseline, double base, double goal)
{
    const double ratio = seconds / base;
    std::printf("%-32s %7.2f ms = %5.2f x %s (%.2f ms), goal %.1f x: %s\n", what, seconds * 1e3, ratio, baseline,
                base * 1e3, goal, ratio <= goal ? "met" : "MISSED");
    return ratio <= goal;
}

}  // namespace

int main()
{
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    auto& service = *System::Singleton<Resource::ResourceService>::getInstance();

    auto picture = Media::ImageBuffer::makeShared(10, kWidth, kHeight, 0);
    auto* halves = reinterpret_cast<std::uint16_t*>(picture->pixels.data);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            // A grey ramp of half floats from 0 to 1, opaque.
            const std::uint16_t v = static_cast<std::uint16_t>(0x3C00u * ((x + y) % 1024) / 1024u);
            std::uint16_t* p = halves + (std::size_t(y) * picture->pitch / 2) + std::size_t(x) * 4;
            p[0] = p[1] = p[2] = v;
            p[3] = 0x3C00;
        }
    }
    Media::mediaHooks().loadImageFile = [&](const std::wstring&) { return picture; };

    const double upload = medianSeconds([&] { return Media::ResourceBuffer::makeUnique(picture.get(), {}); });
    auto source = Media::ResourceBuffer::makeUnique(picture.get(), {});
    const double copy = medianSeconds([&] {
        auto target = std::make_unique<Media::ResourceBuffer>(kWidth, kHeight);
        service.shaderResources->set->copyShader.draw(*target, *source, nullptr);
        return target;
    });
    const Media::ColorF red{1, 0, 0, 1};
    const double star = medianSeconds(
        [&] { return service.figures.createFigure(6, {kWidth, kHeight}, kWidth, kHeight, red, 65536.0f, false); });
    const Resource::TransitionItem& wipe = service.transitions.items[0];
    const double circle = medianSeconds([&] { return wipe.createMask(kWidth, kHeight, 0.5f, 0, false); });
    const Resource::TransitionItem image{L"ramp", nullptr, 1.0f, L"ramp.png", 0};
    const double imageMask = medianSeconds([&] { return image.createMask(kWidth, kHeight, 0.5f, 0, false); });

    bool met = true;
    met &= report("createFigure 星型 filled", star, "upload", upload, 4.0);
    met &= report("createMask ワイプ(円) at 0.5", circle, "upload", upload, 4.0);
    met &= report("image mask at 0.5", imageMask, "copy pass", copy, 1.5);
    return met ? 0 : 1;
}
