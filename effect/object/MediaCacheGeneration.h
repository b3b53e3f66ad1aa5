#pragma once

#include <cstdint>

namespace Effect {

// The process-wide count of media cache clears and reader order changes. An
// input whose information was read under another count reads it again; 0 is
// never current, so it marks information stale.
class MediaCacheGeneration {
public:
    static std::int32_t current();
    // The caches call this when they are cleared, the reader dialog when the order changes.
    static void advance();
    // For tests.
    static void reset();
};

}  // namespace Effect
