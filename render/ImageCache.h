#pragma once

#include <memory>
#include <string>

#include "render/MediaCacheKey.h"
#include "render/PreLoadCache.h"

namespace Media {
class ImageBuffer;
}

namespace Cache {

using ImageStore = System::PreLoadStore<ImageCacheKey, Media::ImageBuffer, MediaCacheKeyHash>;

// Decoded still images, movie frames and rendered scene frames, limited by
// "ImageCacheSize" of the "Cache" section.
class ImageCache : public System::StoredPreLoadCache<ImageStore> {
public:
    ImageCache();
    ~ImageCache() override;

    // Blocks until decoded; empty when the file cannot be read.
    std::shared_ptr<Media::ImageBuffer> getImageFile(const std::wstring& path);
    void preLoadImageFile(const std::wstring& path);
    // A scene frame only when it is stored: never renders one, never waits for one.
    std::shared_ptr<Media::ImageBuffer> getMovieFrame(const std::wstring& path, std::int32_t track, double time);
    void preLoadMovieFrame(const std::wstring& path, std::int32_t track, double time);
    // Drops every frame rendered from a scene.
    void removeSceneEntries();

private:
    Store::Loader makeFrameLoader(const std::wstring& name, std::int32_t frame);
    // The frame index of a scene name's time, or -1 when the scene is missing.
    static std::int32_t sceneFrame(const std::wstring& name, double time);

};

}  // namespace Cache
