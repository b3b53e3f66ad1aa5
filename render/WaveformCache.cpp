/*
 * Builds waveforms on the loader and serves them from a store, so that a lookup does not wait for
 * audio. A miss in getWaveform queues build, which reads the track second by second from the audio
 * cache, stores the result and posts a command to the main window. The caller and the loader share
 * the cancel flag and the count of queued builds; output or playback ends a build as well.
 */
#include "render/WaveformCache.h"

#include <algorithm>

#include "core/WorkerThread.h"
#include "effect/object/MediaCacheGeneration.h"
#include "media/AudioBuffer.h"
#include "media/WaveformBuffer.h"
#include "render/AudioCache.h"
#include "render/MediaCacheHooks.h"

namespace Cache {

namespace {
constexpr int kQueueLimit = 2;
// The notice that makes waveform panels redraw.
constexpr std::intptr_t kWaveformReady = 4;
}  // namespace

WaveformCache::WaveformCache(AudioCache* audioCache)
    : StoredPreLoadCache("WaveformCacheSize", 64, kQueueLimit, [this] { ++queued_; }), audioCache_(audioCache)
{
}

WaveformCache::~WaveformCache()
{
    // Raised before stop(), so that a build still running ends at its next check and not after its
    // last block.
    cancel_.store(true, std::memory_order_relaxed);
    stop();
}

bool WaveformCache::mustAbandon() const
{
    const auto& hooks = mediaCacheHooks();
    return cancel_.load(std::memory_order_relaxed) || (hooks.isOutputRunning && hooks.isOutputRunning()) ||
           (hooks.isPlaying && hooks.isPlaying());
}

std::shared_ptr<Media::WaveformBuffer> WaveformCache::getWaveform(const std::wstring& path, std::int32_t track)
{
    const auto& hooks = mediaCacheHooks();
    const auto name = hooks.makeTrackName ? hooks.makeTrackName(path, track) : path;
    const WaveformCacheKey key{name, 0};
    if (auto waveform = store_.find(key)) {
        return waveform;
    }
    // Only queue while the loader has room, so the interface thread never blocks.
    if (queued_.load() < kQueueLimit) {
        store_.preLoad(key, [this, name] {
            // Gives the slot back however the job ends, a throw from build included; otherwise
            // queued_ would stay at the limit and no later miss would be queued.
            struct Done {
                std::atomic<int>& queued;
                ~Done() { --queued; }
            } done{queued_};
            build(name);
        });
    }
    return {};
}

void WaveformCache::build(const std::wstring& name)
{
    const auto& hooks = mediaCacheHooks();
    AudioCache* audio = audioCache_ ? audioCache_ : (hooks.getAudioCache ? hooks.getAudioCache() : nullptr);
    if (mustAbandon() || !audio) {
        return;
    }
    std::int32_t sampleRate = 0;
    std::int64_t sampleCount = 0;
    if (!hooks.getAudioInfo || !hooks.getAudioInfo(name, sampleRate, sampleCount) || sampleRate <= 0) {
        return;
    }
    const std::int64_t rate = sampleRate;
    // Rounds up so that a last partial second gets a block: 44101 samples at 44100 give (44101 +
    // 44099) / 44100 = 2. A negative count gives 0 seconds.
    const auto seconds = static_cast<std::int32_t>((std::max<std::int64_t>(sampleCount, 0) + rate - 1) / rate);
    auto waveform = std::make_shared<Media::WaveformBuffer>(seconds);
    for (std::int32_t i = 0; i < seconds; ++i) {
        auto block = audio->getBlock(name, i);
        waveform->setBlock(block.get(), i);
        if (mustAbandon()) {
            return;
        }
    }
    store_.store({name, 0}, waveform, static_cast<std::uint64_t>(seconds) * 256);
    if (!closing_ && hooks.postMainWindowCommand) {
        hooks.postMainWindowCommand(kWaveformReady);
    }
}

void WaveformCache::cancelAndWait()
{
    cancel_.store(true, std::memory_order_relaxed);
    waitIdle();
    // Lowered only once the loader is idle, else a running build could miss the request and still
    // store its waveform.
    cancel_.store(false, std::memory_order_relaxed);
}

void WaveformCache::clear()
{
    // Builds end before the store is emptied, so none can put an old waveform back afterwards.
    cancelAndWait();
    onClear();
    Effect::MediaCacheGeneration::advance();
}

}  // namespace Cache
