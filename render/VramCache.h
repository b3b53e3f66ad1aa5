#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "render/LruCache.h"
#include "render/MediaCacheKey.h"
#include "render/PreLoadCache.h"

namespace Media {
class ImageBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Cache {

class ImageCache;

// GPU textures of still images and textures that effects keep between frames,
// limited by "VramCacheSize", which is also the per-frame budget.
class VramCache : public System::PreLoadCache {
public:
    explicit VramCache(ImageCache& imageCache);
    ~VramCache() override;

    ImageCache& getImageCache() const { return imageCache_; }

    std::shared_ptr<Media::ResourceBuffer> getImageResource(const std::wstring& path);
    // source, when given, receives the stored texture the copy was taken from, or none when
    // the copy was made from the decoded image.
    std::unique_ptr<Media::ResourceBuffer> getImageResourceCopy(const std::wstring& path,
                                                                std::shared_ptr<const void>* source = nullptr);
    void preLoadImageFile(const std::wstring& path);
    // The stored texture of the path's picture while the cache is usable, else none; loads nothing.
    std::shared_ptr<Media::ResourceBuffer> findImageResource(const std::wstring& path);
    // Counts bytes in the current frame as copies of stored textures count: for copies that were
    // not needed because what they would have made was kept.
    void addFrameBytes(std::uint64_t bytes) { currentBytes_.fetch_add(bytes, std::memory_order_relaxed); }
    std::shared_ptr<Media::ResourceBuffer> createWorkResource(std::uint64_t owner, std::uint32_t width,
                                                              std::uint32_t height);
    // Stores a texture made elsewhere under the owner, as createWorkResource stores a new one.
    void storeWorkResource(std::uint64_t owner, std::shared_ptr<Media::ResourceBuffer> texture);
    // Drops the owner's texture when it is that one.
    void removeWorkResource(std::uint64_t owner, const Media::ResourceBuffer* texture);
    // Any size when both are 0.
    std::shared_ptr<Media::ResourceBuffer> findWorkResource(std::uint64_t owner, std::uint32_t width,
                                                            std::uint32_t height);
    // Called at the start of each frame render.
    void rollFrame();
    bool isUsable() const;
    std::uint64_t getCurrentFrameBytes() const { return currentBytes_.load(std::memory_order_relaxed); }
    std::uint64_t getPreviousFrameBytes() const { return previousBytes_.load(std::memory_order_relaxed); }
    std::size_t getCount();

protected:
    void onLimitChanged(std::uint64_t limitBytes) override;
    void onStop() override {}
    void onClear() override;

private:
    ImageCache& imageCache_;
    System::LruCache<MediaCacheKey, Media::ResourceBuffer, MediaCacheKeyHash> store_;
    std::mutex mutex_;
    std::atomic<std::uint64_t> currentBytes_{0};
    std::atomic<std::uint64_t> previousBytes_{0};
    std::atomic<std::uint64_t> budget_{0};
};

}  // namespace Cache
