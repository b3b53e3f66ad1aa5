#pragma once

// The services a filter benchmark draws under, with the caches and media files readable as in
// the program; they last as long as the object.

#include <cstdint>
#include <memory>
#include <string>

#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "plugin/InputService.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderVideoTargetObject.h"
#include "render/VramCache.h"

namespace BenchFilter {

struct Services {
    Services()
    {
        input.updateExtTypeList();
        Cache::mediaCacheHooks().readVideo = [this](const std::wstring& path, std::int32_t index) {
            const auto file = input.getInputFile(path, Plugin::InputService::Video);
            return file ? file->readVideo(index) : nullptr;
        };
    }
    Effect::EffectService& effects() { return *effectService.getInstance(); }

    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Effect::EffectService> effectService;
    // The cache service makes its caches through these hooks as it starts.
    bool cacheHooks = [] {
        System::coreHooks().makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
        System::coreHooks().makeVramCache = [](Cache::ImageCache& image) {
            return std::make_shared<Cache::VramCache>(image);
        };
        return true;
    }();
    System::Singleton<Cache::CacheService> caches;
    Plugin::InputService input;
};

// A frame of RGBA bytes uploaded once and drawn once into the pipeline's half-float format, with
// a scene of its size for the filters' context.
struct FilterFrame {
    FilterFrame(const void* rgba, std::uint32_t width, std::uint32_t height) : frame(width, height), scene(1, 1)
    {
        Media::ResourceBuffer bytes(0, 0);
        bytes.copyFromRGBA(Platform::Gpu::kFormatRgba8Unorm, rgba, width, height);
        bytes.Shader->copyShader.draw(frame, bytes, nullptr);
        scene.width = static_cast<std::int32_t>(width);
        scene.height = static_cast<std::int32_t>(height);
        context.scene = &scene;
    }
    FilterFrame(const FilterFrame&) = delete;
    FilterFrame& operator=(const FilterFrame&) = delete;

    Media::ResourceBuffer frame;
    Edit::Scene scene;
    Render::RenderVideoTargetObject context;
};

}  // namespace BenchFilter
