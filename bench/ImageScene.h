#pragma once

// The image scene that the render and playback benchmarks share: a photograph-like
// picture under the image input, placed, faded and blurred.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "effect/EffectHooks.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/object/ImageLoad.h"
#include "effect/object/VideoOutput.h"
#include "media/ImageService.h"
#include "plugin/InputService.h"
#include "project/Object.h"
#include "render/MediaCacheHooks.h"

namespace BenchScene {

constexpr std::uint32_t kPictureWidth = 1280;
constexpr std::uint32_t kPictureHeight = 720;

// A photograph-like picture: smooth light, fine texture and hard edges.
inline void writePhotograph(const std::filesystem::path& path)
{
    std::vector<std::uint8_t> bgra(std::size_t(kPictureWidth) * kPictureHeight * 4);
    unsigned noise = 12345;
    for (std::uint32_t y = 0; y < kPictureHeight; ++y) {
        for (std::uint32_t x = 0; x < kPictureWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = static_cast<int>((noise >> 16) & 31) - 16;
            const bool edge = ((x / 160) + (y / 120)) % 2 == 0;
            std::uint8_t* p = bgra.data() + (std::size_t(y) * kPictureWidth + x) * 4;
            p[0] = static_cast<std::uint8_t>(std::clamp(int(y * 200 / kPictureHeight) + grain + (edge ? 40 : 0), 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(int((x + y) * 255 / (kPictureWidth + kPictureHeight)) + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(int(x * 220 / kPictureWidth) + grain, 0, 255));
            p[3] = 255;
        }
    }
    Media::ImageService::saveToFile(path, bgra.data(), kPictureWidth, kPictureHeight, kPictureWidth * 4,
                                    Media::ImageService::PixelFormat::Pbgra32, Media::ImageService::Container::Png,
                                    nullptr, nullptr);
}

// The object of `frames` frames at layer 0: the photograph moved to (100, −50),
// at 80 % and 20 % transparency, blurred by 10. The image input reads through
// the media caches and the input service, as in the editor.
inline std::shared_ptr<Edit::Object> makeImageObject(Plugin::InputService& input, const std::filesystem::path& photo,
                                                     std::int32_t frames, std::shared_ptr<Effect::VideoOutput>& output)
{
    input.updateExtTypeList();
    Effect::effectHooks().readInputVideo = [&input](const std::wstring& path, std::int32_t frame) {
        const auto file = input.getInputFile(path, Plugin::InputService::Video);
        return file ? file->readVideo(frame) : nullptr;
    };
    Cache::mediaCacheHooks().readVideo = Effect::effectHooks().readInputVideo;
    auto image = std::make_shared<Effect::ImageLoad>();
    image->file.path = photo.wstring();
    output = std::make_shared<Effect::VideoOutput>();
    output->x.setValueAt(100.0, 0);
    output->y.setValueAt(-50.0, 0);
    output->zoom.setValueAt(80.0, 0);
    output->alpha.setValueAt(20.0, 0);
    auto blur = std::make_shared<Effect::BokashiFilter>();
    blur->range.setValueAt(10.0, 0);
    blur->createResource();
    auto object = std::make_shared<Edit::Object>(0, 0, frames);
    object->effects.list = {image, output, blur};
    return object;
}

}  // namespace BenchScene
