#include "render/ImageCache.h"

namespace Cache {

ImageCache::ImageCache() : PreLoadCache("ImageCacheSize", 768, true) {}
ImageCache::~ImageCache() = default;

}  // namespace Cache
