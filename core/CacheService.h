#pragma once

namespace Cache {

// Stand-in: no media cache exists yet. Start-up creates and releases it in its place.
class CacheService {
public:
    CacheService();
    ~CacheService();
    CacheService(const CacheService&) = delete;
    CacheService& operator=(const CacheService&) = delete;
};

}  // namespace Cache
