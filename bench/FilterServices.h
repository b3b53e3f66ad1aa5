#pragma once

// The services a filter benchmark draws under, with the caches and media files readable as in
// the program; they last as long as the object.

#include <memory>
#include <string>

#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "media/Direct3DService.h"
#include "media/resource/ResourceService.h"
#include "plugin/InputService.h"
#include "project/undo/UndoService.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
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

}  // namespace BenchFilter
