#include "render/WaveformCache.h"

namespace Cache {

WaveformCache::WaveformCache() : PreLoadCache("WaveformCacheSize", 64, true) {}
WaveformCache::~WaveformCache() = default;

}  // namespace Cache
