#include "render/VramCache.h"

namespace Cache {

VramCache::VramCache(ImageCache& imageCache) : PreLoadCache("VramCacheSize", 384, false), imageCache_(imageCache) {}
VramCache::~VramCache() = default;

}  // namespace Cache
