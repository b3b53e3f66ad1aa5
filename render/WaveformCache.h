#pragma once
#include <atomic>

#include "render/PreLoadCache.h"

namespace Cache {

// Cache of waveform summaries for the timeline, limited by "WaveformCacheSize" of the "Cache" section.
class WaveformCache : public System::PreLoadCache {
public:
    WaveformCache();
    ~WaveformCache() override;

    // Set after the message loop: the loader then posts no more notices.
    void setClosing(bool closing) { closing_ = closing; }
    bool isClosing() const { return closing_; }

private:
    std::atomic<bool> closing_{false};
};

}  // namespace Cache
