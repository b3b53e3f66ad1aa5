#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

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

    // A file output reads its clips once, front to back: the movie and scene
    // frames it loads are dropped once an output frame is done without them,
    // so they never push out what the preview keeps. Frames cached before the
    // output began are left alone.
    void beginOutput();
    // One output frame is rendered: drops the output's frames that it neither
    // loaded nor used.
    void passOutputFrame();
    // Drops what the output still holds.
    void endOutput();

private:
    Store::Loader makeFrameLoader(const std::wstring& name, std::int32_t frame);
    // The frame loader whose frame a running output owns.
    Store::Loader makeMovieFrameLoader(const std::wstring& name, std::int32_t frame);
    // The frame index of a scene name's time, or -1 when the scene is missing.
    static std::int32_t sceneFrame(const std::wstring& name, double time);
    // While an output runs: the key becomes the output's, marked with the current frame,
    // or when `mark` is false only unless it is the output's already.
    void adoptForOutput(const ImageCacheKey& key, bool mark);
    // While an output runs: an output's key is marked as used by the current frame.
    void touchForOutput(const ImageCacheKey& key);
    void dropOutputFrames(bool all);

    std::mutex outputMutex_;
    bool outputRunning_ = false;
    std::int64_t outputFrame_ = 0;
    // The output's keys and the last output frame that loaded or used each.
    std::unordered_map<ImageCacheKey, std::int64_t, MediaCacheKeyHash> outputKeys_;
};

}  // namespace Cache
