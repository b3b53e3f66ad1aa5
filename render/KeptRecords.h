#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/CacheService.h"
#include "core/Singleton.h"
#include "render/VramCache.h"

namespace Render {

// The VRAM cache of the running program; null when there is none.
inline Cache::VramCache* keptVramCache()
{
    auto* service = System::Singleton<Cache::CacheService>::getInstance();
    return service != nullptr ? service->getVramCache() : nullptr;
}

// What was kept in the VRAM cache under each owner and what it was made of. The cache owns the
// pictures; a record holds its picture weakly, so one the cache let go names nothing.
template <class Record>
class KeptRecords {
public:
    std::optional<Record> find(std::uint64_t owner) const
    {
        std::lock_guard lock(mutex_);
        const auto it = records_.find(owner);
        if (it == records_.end()) {
            return std::nullopt;
        }
        return it->second;
    }

    void store(std::uint64_t owner, Record record)
    {
        std::lock_guard lock(mutex_);
        for (auto it = records_.begin(); it != records_.end();) {
            it = it->second.picture.expired() ? records_.erase(it) : std::next(it);
        }
        records_[owner] = std::move(record);
    }

    // Takes every kept picture out of the cache.
    void forget(Cache::VramCache* vram)
    {
        std::lock_guard lock(mutex_);
        for (const auto& [owner, record] : records_) {
            const auto picture = record.picture.lock();
            if (vram != nullptr && picture) {
                vram->removeWorkResource(owner, picture.get());
            }
        }
        records_.clear();
    }

    void noteReuse() { reuses_.fetch_add(1, std::memory_order_relaxed); }
    std::uint64_t reuseCount() const { return reuses_.load(std::memory_order_relaxed); }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, Record> records_;
    std::atomic<std::uint64_t> reuses_{0};
};

}  // namespace Render
