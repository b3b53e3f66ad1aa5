/*
 * Keeps GPU textures in one size-limited store, where images are found by path and work textures
 * by the number of their owner. Missing images come from the image cache and are uploaded here.
 * The mutex guards the store, while atomic counters add up the bytes of image textures handed out
 * without being stored. rollFrame turns that sum into the previous frame's figure, and isUsable
 * compares it with the budget to decide whether images may use the store.
 */
#include "render/VramCache.h"

#include <string>

#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "render/ImageCache.h"

namespace Cache {

namespace {

// Counts 8 bytes per pixel: 1920 by 1080 comes to 16588800. Widening before the multiplication
// keeps large sizes from overflowing 32 bits.
std::uint64_t textureBytes(std::uint32_t width, std::uint32_t height)
{
    return static_cast<std::uint64_t>(width) * height * 8;
}

// Owner 42 becomes ":42"; the colon keeps work textures apart from the image paths in the same
// store.
std::wstring ownerName(std::uint64_t owner)
{
    return L":" + std::to_wstring(owner);
}

}  // namespace

VramCache::VramCache(ImageCache& imageCache) : PreLoadCache("VramCacheSize", 384, false), imageCache_(imageCache)
{
    // Gives the budget and the store their limit before first use.
    onLimitChanged(static_cast<std::uint64_t>(getLimitBytes()));
}

VramCache::~VramCache()
{
    stop();
    std::lock_guard lock(mutex_);
    store_.clear();
}

// The budget repeats the limit as an atomic, so isUsable can read it without the lock. Trimming at
// once applies a lowered limit to what is already stored.
void VramCache::onLimitChanged(std::uint64_t limitBytes)
{
    std::lock_guard lock(mutex_);
    budget_.store(limitBytes, std::memory_order_relaxed);
    store_.limit = limitBytes;
    store_.trim();
}

void VramCache::onClear()
{
    std::lock_guard lock(mutex_);
    store_.clear();
}

// With a budget of 400 million bytes, 500 million counted in the previous frame make this false
// until a lighter frame has been rolled in. A cache size of zero or less switches the store off
// for images.
bool VramCache::isUsable() const
{
    return getCacheSize() > 0 &&
           previousBytes_.load(std::memory_order_relaxed) < budget_.load(std::memory_order_relaxed);
}

void VramCache::rollFrame()
{
    // The exchange reads and zeroes in one step, so bytes added by another thread meanwhile land
    // in one frame or the other.
    previousBytes_.store(currentBytes_.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
}

std::size_t VramCache::getCount()
{
    std::lock_guard lock(mutex_);
    return store_.count();
}

// Returns a texture shared with other callers while the store is usable, otherwise a new one that
// is only counted. An image that cannot be had gives an empty pointer.
std::shared_ptr<Media::ResourceBuffer> VramCache::getImageResource(const std::wstring& path)
{
    const MediaCacheKey key{path, 0};
    if (isUsable()) {
        {
            std::lock_guard lock(mutex_);
            if (auto texture = store_.find(key)) {
                return texture;
            }
        }
        // The image may wait for a loader: never under the lock or a GPU scope.
        auto image = imageCache_.getImageFile(path);
        if (!image) {
            return {};
        }
        std::shared_ptr<Media::ResourceBuffer> texture = Media::ResourceBuffer::makeShared(*image);
        std::lock_guard lock(mutex_);
        // Another thread may have stored the same path while the lock was free; its texture wins
        // and this one is dropped.
        if (auto existing = store_.find(key)) {
            return existing;
        }
        store_.insert(key, texture, textureBytes(texture->width, texture->height));
        return texture;
    }
    auto image = imageCache_.getImageFile(path);
    if (!image) {
        return {};
    }
    std::shared_ptr<Media::ResourceBuffer> texture = Media::ResourceBuffer::makeShared(*image);
    currentBytes_.fetch_add(textureBytes(texture->width, texture->height), std::memory_order_relaxed);
    return texture;
}

// Gives the caller a texture of its own. The source is filled only when the copy was cloned from a
// shared texture, and is null in every other case.
std::unique_ptr<Media::ResourceBuffer> VramCache::getImageResourceCopy(const std::wstring& path,
                                                                   std::shared_ptr<const void>* source)
{
    if (source != nullptr) {
        source->reset();
    }
    std::unique_ptr<Media::ResourceBuffer> copy;
    if (isUsable()) {
        if (auto cached = getImageResource(path)) {
            copy = cached->clone();
            if (source != nullptr && copy) {
                *source = std::move(cached);
            }
        }
    } else if (auto image = imageCache_.getImageFile(path)) {
        // No shared texture is made on this path; the copy comes straight from the image.
        copy = Media::ResourceBuffer::makeUnique(image.get(), {});
    }
    if (copy) {
        currentBytes_.fetch_add(textureBytes(copy->width, copy->height), std::memory_order_relaxed);
    }
    return copy;
}

// Looks only in the store and never loads, so a miss says nothing about whether the image exists.
std::shared_ptr<Media::ResourceBuffer> VramCache::findImageResource(const std::wstring& path)
{
    if (!isUsable()) {
        return {};
    }
    std::lock_guard lock(mutex_);
    return store_.find({path, 0});
}

// Asks for the image only if no texture of it is stored; the texture itself is made on first use.
// The lock is released before the image cache is called.
void VramCache::preLoadImageFile(const std::wstring& path)
{
    if (getCacheSize() <= 0) {
        imageCache_.preLoadImageFile(path);
        return;
    }
    bool stored = false;
    {
        std::lock_guard lock(mutex_);
        stored = store_.find({path, 0}) != nullptr;
    }
    if (!stored) {
        imageCache_.preLoadImageFile(path);
    }
}

std::shared_ptr<Media::ResourceBuffer> VramCache::createWorkResource(std::uint64_t owner, std::uint32_t width,
                                                                     std::uint32_t height)
{
    auto texture = std::make_shared<Media::ResourceBuffer>(width, height);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (texture->texture) {
        texture->clear(zero);
    }
    std::lock_guard lock(mutex_);
    store_.insert({ownerName(owner), 0}, texture, textureBytes(width, height));
    return texture;
}

void VramCache::storeWorkResource(std::uint64_t owner, std::shared_ptr<Media::ResourceBuffer> texture)
{
    if (!texture) {
        return;
    }
    // Taken before the call below moves the texture away.
    const std::uint64_t bytes = textureBytes(texture->width, texture->height);
    std::lock_guard lock(mutex_);
    store_.insert({ownerName(owner), 0}, std::move(texture), bytes);
}

// Removes the entry only if it is still the caller's texture, so one stored later under the same
// owner survives.
void VramCache::removeWorkResource(std::uint64_t owner, const Media::ResourceBuffer* texture)
{
    const MediaCacheKey key{ownerName(owner), 0};
    std::lock_guard lock(mutex_);
    const auto stored = store_.find(key);
    if (stored && stored.get() == texture) {
        store_.removeIf([&key](const MediaCacheKey& entry) { return entry == key; });
    }
}

std::shared_ptr<Media::ResourceBuffer> VramCache::findWorkResource(std::uint64_t owner, std::uint32_t width,
                                                                   std::uint32_t height)
{
    std::lock_guard lock(mutex_);
    auto texture = store_.find({ownerName(owner), 0});
    if (!texture) {
        return {};
    }
    // Width and height both zero accept any size. Otherwise a stored 1920 by 1080 texture does not
    // answer a request for 1280 by 720, though it stays stored.
    if ((width == 0 && height == 0) || (texture->width == width && texture->height == height)) {
        return texture;
    }
    return {};
}

}  // namespace Cache
