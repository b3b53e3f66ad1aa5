#pragma once

#include "render/PreLoadCache.h"

namespace Cache {

// Cache of decoded audio, limited by "AudioCacheSize" of the "Cache" section.
class AudioCache : public System::PreLoadCache {
public:
    AudioCache();
    ~AudioCache() override;
};

}  // namespace Cache
