#pragma once

namespace Resource {

// Stand-in: no shared drawing resource exists yet. Start-up creates and releases it in its place.
class ResourceService {
public:
    ResourceService();
    ~ResourceService();
    ResourceService(const ResourceService&) = delete;
    ResourceService& operator=(const ResourceService&) = delete;
};

}  // namespace Resource
