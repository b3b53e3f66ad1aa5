#include "core/CacheService.h"

namespace Cache {

CacheService::CacheService() = default;
CacheService::~CacheService() = default;

}  // namespace Cache
