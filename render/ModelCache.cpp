#include "render/ModelCache.h"

namespace Cache {

ModelCache::ModelCache() : PreLoadCache("ModelCacheSize", 64, true) {}
ModelCache::~ModelCache() = default;

}  // namespace Cache
