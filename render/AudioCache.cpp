#include "render/AudioCache.h"

namespace Cache {

AudioCache::AudioCache() : PreLoadCache("AudioCacheSize", 64, true) {}
AudioCache::~AudioCache() = default;

}  // namespace Cache
