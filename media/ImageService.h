#pragma once

namespace Media {

// Stand-in: no image can be loaded or saved yet. Start-up creates and releases it in its place.
class ImageService {
public:
    ImageService();
    ~ImageService();
    ImageService(const ImageService&) = delete;
    ImageService& operator=(const ImageService&) = delete;
};

}  // namespace Media
