/*
 * Registers one factory for each cache with the cache service. Nothing is built here: a cache
 * comes into being only when its factory is called.
 */
#include "render/CacheBuilders.h"

#include "core/CacheService.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/IniFileCache.h"
#include "render/ModelCache.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"

namespace Render {

void installCacheBuilders()
{
    Cache::CacheService::Builders builders;
    builders.image = [] { return std::make_shared<Cache::ImageCache>(); };
    builders.audio = [] { return std::make_shared<Cache::AudioCache>(); };
    builders.model = [] { return std::make_shared<Cache::ModelCache>(); };
    builders.waveform = [] { return std::make_shared<Cache::WaveformCache>(); };
    // The only builder with an argument: the image cache must exist before this one is built, and
    // is passed in by reference.
    builders.vram = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
    builders.iniFile = [] { return std::make_shared<Cache::IniFileCache>(); };
    Cache::CacheService::setBuilders(std::move(builders));
}

}  // namespace Render
