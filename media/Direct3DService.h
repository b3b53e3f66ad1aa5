#pragma once

namespace Media {

// Stand-in: no GPU device is opened yet. Start-up creates and releases it in its place.
class Direct3DService {
public:
    Direct3DService();
    ~Direct3DService();
    Direct3DService(const Direct3DService&) = delete;
    Direct3DService& operator=(const Direct3DService&) = delete;
};

}  // namespace Media
