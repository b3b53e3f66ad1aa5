#include "render/MediaCacheClear.h"

#include "core/CacheService.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/object/MediaCacheGeneration.h"
#include "project/EditService.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/IniFileCache.h"
#include "render/MediaCacheHooks.h"
#include "render/ModelCache.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"

namespace Cache {

namespace {

void clearEverything()
{
    if (auto* caches = System::Singleton<CacheService>::getInstance()) {
        clearCaches(*caches);
    }
    const auto& hooks = mediaCacheHooks();
    if (hooks.clearInputFiles) {
        hooks.clearInputFiles();
    }
    Effect::MediaCacheGeneration::advance();
    if (auto* effects = System::Singleton<Effect::EffectService>::getInstance()) {
        effects->registerScripts();
    }
}

}  // namespace

void clearCaches(CacheService& caches)
{
    if (auto* cache = caches.getIniFileCache()) {
        cache->clear();
    }
    if (auto* cache = caches.getModelCache()) {
        cache->clear();
    }
    if (auto* cache = caches.getVramCache()) {
        cache->clear();
    }
    // Holds its cancel flag up while it waits, so a running build stops early.
    if (auto* cache = caches.getWaveformCache()) {
        cache->clear();
    }
    if (auto* cache = caches.getImageCache()) {
        cache->clear();
    }
    if (auto* cache = caches.getAudioCache()) {
        cache->clear();
    }
}

void clearMediaCaches()
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (!edit) {
        clearEverything();
        return;
    }
    Edit::UpdateSection section = edit->beginUpdateSection();
    clearEverything();
}

}  // namespace Cache
