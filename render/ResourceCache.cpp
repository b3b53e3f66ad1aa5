/*
 * Keeps entries in a list from most to least recently used, with an index from name to list
 * position. Storing and erasing change the list, the index and the pixel total together, so each
 * entry has one key and the total is the sum of the entries' pixels. Every insert ends by trimming
 * from the back.
 */
#include "render/ResourceCache.h"

#include "media/ResourceBuffer.h"

namespace Render {

std::size_t ResourceCache::NameHash::operator()(const std::string& name) const
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Read as unsigned, bytes above 127 do not sign-extend into the upper bits of the hash.
    for (const unsigned char c : name) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return static_cast<std::size_t>(hash);
}

ResourceCache::ResourceCache(std::uint64_t capacity) : index_(8), capacity_(capacity)
{
    index_.max_load_factor(1.0f);
    trim();
}

ResourceCache::~ResourceCache() = default;

std::shared_ptr<Media::ResourceBuffer> ResourceCache::find(const std::string& name)
{
    const auto found = index_.find(name);
    if (found == index_.end()) {
        return nullptr;
    }
    // splice relinks the node without copying it, so the iterator held in the index stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->texture;
}

std::shared_ptr<Media::ResourceBuffer> ResourceCache::getOrCreate(const std::string& name, std::uint32_t width,
                                                                  std::uint32_t height)
{
    std::shared_ptr<Media::ResourceBuffer> texture;
    if (const auto found = index_.find(name); found != index_.end()) {
        const auto& stored = found->second->texture;
        if (stored && stored->width == width && stored->height == height) {
            texture = stored;
        }
    }
    if (!texture) {
        texture = std::make_shared<Media::ResourceBuffer>(width, height);
    }
    // Also done for a texture that was found, which moves it to the front. One larger than the
    // whole capacity is evicted at once, yet the caller still gets it through the local pointer.
    insert(name, texture, std::uint64_t(width) * height);
    return texture;
}

void ResourceCache::insert(const std::string& name, std::shared_ptr<Media::ResourceBuffer> texture,
                           std::uint64_t pixels)
{
    // The old entry must go first: emplace does not replace an existing key, and its pixels would
    // be counted twice.
    if (const auto found = index_.find(name); found != index_.end()) {
        erase(found->second);
    }
    entries_.push_front({pixels, std::move(texture), name});
    index_.emplace(name, entries_.begin());
    total_ += pixels;
    trim();
}

void ResourceCache::trim()
{
    // A total equal to the capacity stays. With capacity 100 and entries of 40, 30 and 60 from
    // front to back, the 60 goes and 70 remain.
    while (total_ > capacity_ && !entries_.empty()) {
        erase(std::prev(entries_.end()));
    }
}

void ResourceCache::erase(Position position)
{
    total_ -= position->pixels;
    // The key is removed first because it is read from the entry that the next line destroys.
    index_.erase(position->name);
    entries_.erase(position);
}

}  // namespace Render
