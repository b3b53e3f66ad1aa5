#pragma once

#include "render/PreLoadCache.h"

namespace Cache {

// Cache of loaded 3D models, limited by "ModelCacheSize" of the "Cache" section.
class ModelCache : public System::PreLoadCache {
public:
    ModelCache();
    ~ModelCache() override;
};

}  // namespace Cache
