#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <unordered_map>

namespace System {

// Size-bounded store of shared values in use order, most recently used first.
// It has no lock: its owner's mutex guards it. Sizes and the limit share the
// owner's unit (bytes, values, or 1 per file).
template <class K, class V, class Hash = std::hash<K>>
class LruCache {
public:
    struct Entry {
        std::uint64_t size;
        std::shared_ptr<V> value;
        K key;
    };

    LruCache() { index_.max_load_factor(1.0f); }

    // Empty when absent; a hit moves to the front.
    std::shared_ptr<V> find(const K& key)
    {
        const auto it = index_.find(key);
        if (it == index_.end()) {
            return {};
        }
        entries_.splice(entries_.begin(), entries_, it->second);
        return it->second->value;
    }

    // Replaces an entry of the same key, then trims.
    void insert(const K& key, std::shared_ptr<V> value, std::uint64_t size)
    {
        remove(key);
        entries_.push_front(Entry{size, std::move(value), key});
        index_.emplace(key, entries_.begin());
        total += size;
        trim();
    }

    // An entry larger than the whole limit goes at once.
    void trim()
    {
        while (total > limit && !entries_.empty()) {
            eraseEntry(std::prev(entries_.end()));
        }
    }

    void removeIf(const std::function<bool(const K&)>& predicate)
    {
        for (auto it = entries_.begin(); it != entries_.end();) {
            const auto next = std::next(it);
            if (predicate(it->key)) {
                eraseEntry(it);
            }
            it = next;
        }
    }

    void clear()
    {
        entries_.clear();
        index_.clear();
        total = 0;
    }

    std::size_t count() const { return entries_.size(); }

    std::uint64_t limit = 0;
    std::uint64_t total = 0;

private:
    using Position = typename std::list<Entry>::iterator;

    void remove(const K& key)
    {
        const auto it = index_.find(key);
        if (it != index_.end()) {
            eraseEntry(it->second);
        }
    }

    void eraseEntry(Position position)
    {
        total -= position->size;
        index_.erase(position->key);
        entries_.erase(position);
    }

    std::list<Entry> entries_;
    std::unordered_map<K, Position, Hash> index_{8};
};

}  // namespace System
