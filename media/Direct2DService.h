#pragma once

namespace Media {

// Stand-in: no drawing factory exists yet. Start-up creates and releases it in its place.
class Direct2DService {
public:
    Direct2DService();
    ~Direct2DService();
    Direct2DService(const Direct2DService&) = delete;
    Direct2DService& operator=(const Direct2DService&) = delete;
};

}  // namespace Media
