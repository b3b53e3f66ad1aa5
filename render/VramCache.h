#pragma once

#include "render/PreLoadCache.h"

namespace Cache {

class ImageCache;

// GPU textures of still images, made from the image cache's decoded images;
// limited by "VramCacheSize" and without a loader of its own.
class VramCache : public System::PreLoadCache {
public:
    explicit VramCache(ImageCache& imageCache);
    ~VramCache() override;

    ImageCache& getImageCache() const { return imageCache_; }

private:
    ImageCache& imageCache_;
};

}  // namespace Cache
