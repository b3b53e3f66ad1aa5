#include "effect/object/MediaCacheGeneration.h"

#include <atomic>

namespace Effect {

namespace {

// Read on render workers while the interface thread may advance it.
std::atomic<std::int32_t>& counter()
{
    static std::atomic<std::int32_t> value{1};
    return value;
}

}  // namespace

std::int32_t MediaCacheGeneration::current()
{
    return counter().load(std::memory_order_relaxed);
}

void MediaCacheGeneration::advance()
{
    std::int32_t expected = counter().load(std::memory_order_relaxed);
    // Skips 0 on wrapping, which would read as stale for ever.
    while (!counter().compare_exchange_weak(expected, expected == -1 ? 1 : expected + 1, std::memory_order_relaxed)) {
    }
}

void MediaCacheGeneration::reset()
{
    counter().store(1, std::memory_order_relaxed);
}

}  // namespace Effect
