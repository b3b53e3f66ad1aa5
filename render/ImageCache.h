#pragma once

#include "render/PreLoadCache.h"

namespace Cache {

// Cache of decoded still images and video frames, limited by "ImageCacheSize" of the "Cache" section.
class ImageCache : public System::PreLoadCache {
public:
    ImageCache();
    ~ImageCache() override;
};

}  // namespace Cache
