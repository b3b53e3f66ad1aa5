/*
 * Connects file inputs to the media caches, looking the cache service up afresh on each call and
 * passing its absence on as null. Sound reads and preloads share one path: an audio frame is first
 * turned into a picture view, planAudioRead turns the view into a sample position, count, source
 * offset and speed, and the audio cache gets those values. Planning may refresh the input's media
 * information, so the input is taken by non-const reference.
 */
#include "core/WorkerThread.h"
#include "effect/object/MediaInputFetch.h"

#include "core/CacheService.h"
#include "core/Singleton.h"
#include "effect/EffectEvent.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/object/InputMovieEffect.h"
#include "media/AudioBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/ModelCache.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"

#include <algorithm>
#include <cmath>

namespace Effect::MediaInputFetch {

namespace {

Cache::CacheService* caches()
{
    return System::Singleton<Cache::CacheService>::getInstance();
}

struct AudioRead {
    Cache::AudioPosition position;
    std::int32_t count = 0;
    double offset = 0.0;
    double speed = 1.0;
};

// The frame's samples relative to the object's start, and where the source is read.
bool planAudioRead(InputMovieEffect& input, const Render::RenderVideoTargetObject& view, AudioRead& read)
{
    // The order matters: updateMediaInfo has to run before hasAudio here and totalTime below are
    // read, since it refreshes them. The scene's rates are checked first, so no media is read for
    // a view without a usable scene.
    if (view.scene == nullptr || view.scene->videoRate <= 0 || view.scene->videoScale <= 0
        || view.scene->audioRate <= 0 || !input.updateMediaInfo() || input.hasAudio == 0) {
        return false;
    }
    const double time = input.getAudioTime(view);
    // getAudioTime answers totalTime + 1 past the range, so this test also catches that case.
    if (time >= input.totalTime) {
        return false;
    }
    const Render::RenderVideoTargetObject::FrameSampleRange range = view.getFrameSampleRange();
    read.position.rate = range.rate;
    read.position.sample = range.relative;
    read.count = range.count;
    // Takes out the movement since the object's start. Playing from 2 s at double speed, 3 s in,
    // the time is 8 and the movement 6, leaving 2.
    read.offset = time - input.getSpeedOffset(view);
    read.speed = input.getSpeedFactor(view);
    return read.count > 0;
}

}  // namespace

Cache::ImageCache* imageCache()
{
    auto* service = caches();
    return service != nullptr ? service->getImageCache() : nullptr;
}

Cache::ModelCache* modelCache()
{
    auto* service = caches();
    return service != nullptr ? service->getModelCache() : nullptr;
}

Cache::AudioCache* audioCache()
{
    auto* service = caches();
    return service != nullptr ? service->getAudioCache() : nullptr;
}

Cache::VramCache* vramCache()
{
    auto* service = caches();
    return service != nullptr ? service->getVramCache() : nullptr;
}

Cache::WaveformCache* waveformCache()
{
    auto* service = caches();
    return service != nullptr ? service->getWaveformCache() : nullptr;
}

// Uses trackCount as last read, without refreshing it; before any reading it is 0, which gives
// track 0.
std::int32_t playedTrack(const InputMovieEffect& input, const EffectItemInteger* track)
{
    if (track == nullptr || input.trackCount <= 1) {
        return 0;
    }
    // With 3 tracks, an item value of 5 gives 2 and -1 gives 0. The check above keeps the upper
    // bound at 1 or more.
    return std::clamp(track->value, 0, input.trackCount - 1);
}

std::unique_ptr<Media::AudioBuffer> readAudio(InputMovieEffect& input, const std::wstring& path, std::int32_t track,
                                              const Render::RenderVideoTargetObject& view)
{
    AudioRead read;
    auto* cache = audioCache();
    // The cheap tests come first, so an empty path or absent cache never triggers a media
    // information read.
    if (path.empty() || cache == nullptr || !planAudioRead(input, view, read)) {
        return nullptr;
    }
    return cache->getAudio(path, track, read.position, read.count, read.offset, read.speed);
}

void preLoadAudio(InputMovieEffect& input, const std::wstring& path, std::int32_t track,
                  const Render::RenderVideoTargetObject& view)
{
    AudioRead read;
    auto* cache = audioCache();
    if (path.empty() || cache == nullptr || !planAudioRead(input, view, read)) {
        return;
    }
    cache->preLoad(path, track, read.position, read.count, read.offset, read.speed);
}

std::unique_ptr<Media::AudioBuffer> readAudio(InputMovieEffect& input, const std::wstring& path, std::int32_t track,
                                              const Render::RenderAudioTargetObject& context)
{
    return readAudio(input, path, track, InputMovieEffect::videoViewOf(context));
}

void preLoadAudio(InputMovieEffect& input, const std::wstring& path, std::int32_t track,
                  const Render::RenderAudioTargetObject& context)
{
    preLoadAudio(input, path, track, InputMovieEffect::videoViewOf(context));
}

void markRowsChanged(EffectEvent& event)
{
    // Flags are only raised, never cleared, so marks set earlier in the same scope survive;
    // without a scope nothing happens.
    if (event.scope != nullptr) {
        event.scope->effectsChanged = true;
        event.scope->timePanelChanged = true;
        event.scope->colorPanelChanged = true;
        event.scope->textPanelChanged = true;
    }
}

}  // namespace Effect::MediaInputFetch
