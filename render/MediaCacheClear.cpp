/*
 * Empties the program's media caches, either whole or only of renders made from scenes. The full
 * clear goes through the cache service, then an optional hook for input files, then advances a
 * generation count and registers the effect scripts again, inside an edit update section when an
 * edit service exists. The narrow clear follows scene references outward from the edited scene and
 * removes matching entries from the image and audio caches alone, after dropping all kept pictures
 * and frames.
 */
#include "render/MediaCacheClear.h"

#include <exception>
#include <functional>
#include <unordered_set>
#include <vector>

#include "core/CacheService.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/object/MediaCacheGeneration.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/IniFileCache.h"
#include "render/KeptFrame.h"
#include "render/KeptPicture.h"
#include "render/MediaCacheHooks.h"
#include "render/MediaCacheKey.h"
#include "render/ModelCache.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"

namespace Cache {

namespace {

// Stops at the first effect that reports a reference; an effect that throws counts as no
// reference, so the search goes on with the next one.
bool shows(const Edit::Scene& scene, Edit::Scene& shown)
{
    for (const auto& entry : scene.layers.entries) {
        if (!entry) {
            continue;
        }
        for (const auto& object : entry->objects) {
            for (const auto& effect : object->effects.list) {
                try {
                    if (effect->usesReferenceScene(shown)) {
                        return true;
                    }
                } catch (const std::exception&) {
                    // An effect that cannot say shows nothing of it.
                }
            }
        }
    }
    return false;
}

// The edited scene and the scenes showing it, however deep.
std::unordered_set<std::int32_t> scenesShowing(Edit::Project& project, Edit::Scene& edited)
{
    // Doubles as the visited set, so scenes that show each other in a loop still end the walk.
    // With 1 edited, 2 showing 1 and 3 showing 2, the result grows from {1} to {1, 2} to {1, 2,
    // 3}.
    std::unordered_set<std::int32_t> stale{edited.id};
    std::vector<Edit::Scene*> next{&edited};
    while (!next.empty()) {
        Edit::Scene& shown = *next.back();
        next.pop_back();
        for (const auto& [id, scene] : project.scenes) {
            if (scene && !stale.contains(id) && shows(*scene, shown)) {
                stale.insert(id);
                next.push_back(scene.get());
            }
        }
    }
    return stale;
}

void clearEverything()
{
    if (auto* caches = System::Singleton<CacheService>::getInstance()) {
        clearCaches(*caches);
    }
    const auto& hooks = mediaCacheHooks();
    if (hooks.clearInputFiles) {
        hooks.clearInputFiles();
    }
    // Runs even when there is no cache service or hook.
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
    // Kept picture records need no separate clearing here: a lookup takes a picture only while
    // this cache still holds it.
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

void removeStaleSceneRenders(Edit::Project& project, Edit::Scene* edited)
{
    auto* caches = System::Singleton<CacheService>::getInstance();
    if (caches == nullptr) {
        return;
    }
    // Kept pictures are recorded by effect, not by scene, so they can't be narrowed to the stale
    // scenes and all go.
    Render::KeptPicture::forget();
    Render::KeptFrame::forget();
    // Without an edited scene, every key with a scene name matches.
    std::function<bool(const MediaCacheKey&)> stale = [](const MediaCacheKey& key) { return isSceneName(key.name); };
    if (edited != nullptr) {
        // The set is computed once and owned by the predicate, which serves both stores. A name
        // that yields no scene id is left in place.
        stale = [ids = scenesShowing(project, *edited)](const MediaCacheKey& key) {
            const auto id = sceneIdOfName(key.name);
            return id && ids.contains(*id);
        };
    }
    if (auto* image = caches->getImageCache()) {
        image->getStore().removeIf(stale);
    }
    if (auto* audio = caches->getAudioCache()) {
        audio->getStore().removeIf(stale);
    }
}

void clearMediaCaches()
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (!edit) {
        clearEverything();
        return;
    }
    // Held until the function returns, so it spans the whole clear.
    Edit::UpdateSection section = edit->beginUpdateSection();
    clearEverything();
}

}  // namespace Cache
