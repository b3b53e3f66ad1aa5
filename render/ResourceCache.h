#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace Media {
class ResourceBuffer;
}

namespace Render {

// Named temporary textures of one render request, least recently used first
// out once the pixels they hold exceed the capacity. No lock: the threads of
// one request use it in turn.
class ResourceCache {
public:
    explicit ResourceCache(std::uint64_t capacity);
    ~ResourceCache();
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // Empty when the name was never stored or was evicted.
    std::shared_ptr<Media::ResourceBuffer> find(const std::string& name);
    // The stored texture when its size matches, else a new one in the default format.
    std::shared_ptr<Media::ResourceBuffer> getOrCreate(const std::string& name, std::uint32_t width,
                                                       std::uint32_t height);
    void insert(const std::string& name, std::shared_ptr<Media::ResourceBuffer> texture, std::uint64_t pixels);
    void trim();

    std::uint64_t getCapacity() const { return capacity_; }
    std::uint64_t getTotal() const { return total_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::uint64_t pixels;
        std::shared_ptr<Media::ResourceBuffer> texture;
        std::string name;
    };
    // FNV-1a 64 over the name's bytes.
    struct NameHash {
        std::size_t operator()(const std::string& name) const;
    };
    using Position = std::list<Entry>::iterator;

    void erase(Position position);

    std::list<Entry> entries_;
    std::unordered_map<std::string, Position, NameHash> index_;
    std::uint64_t capacity_;
    std::uint64_t total_ = 0;
};

}  // namespace Render
