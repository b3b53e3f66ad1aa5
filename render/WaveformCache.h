#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "render/MediaCacheKey.h"
#include "render/PreLoadCache.h"

namespace Media {
class WaveformBuffer;
}

namespace Cache {

class AudioCache;

using WaveformStore = System::PreLoadStore<WaveformCacheKey, Media::WaveformBuffer, MediaCacheKeyHash>;

// Waveform summaries for the timeline, limited by "WaveformCacheSize" of the "Cache" section.
class WaveformCache : public System::StoredPreLoadCache<WaveformStore> {
public:
    explicit WaveformCache(AudioCache* audioCache = nullptr);
    ~WaveformCache() override;

    // Set after the message loop: the loader then posts no more notices.
    void setClosing(bool closing) { closing_ = closing; }
    bool isClosing() const { return closing_; }

    // Never blocks: empty until the build's notice arrives.
    std::shared_ptr<Media::WaveformBuffer> getWaveform(const std::wstring& path, std::int32_t track);
    // Stops a running build at its next check and waits for the loader.
    void cancelAndWait();
    void setAudioCache(AudioCache* audioCache) { audioCache_ = audioCache; }
    // The build itself, on the caller's thread.
    void build(const std::wstring& name);
    void clear() override;

private:
    bool mustAbandon() const;

    AudioCache* audioCache_ = nullptr;
    std::atomic<bool> closing_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<int> queued_{0};
};

}  // namespace Cache
