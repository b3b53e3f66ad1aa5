#pragma once

#include <cstdint>
#include <functional>

namespace Edit {

// The player's stop, as every edit calls it before it opens its transaction.
// The render service registers its player; until then, and after it has gone,
// stopping does nothing. Interface thread only.
class MoviePlayerHook {
public:
    // With flag 0 the cursor stays where playback stopped.
    using Stop = std::function<void(std::int32_t flag)>;

    // An empty function unregisters.
    static void setStop(Stop stop);
    static void stop(std::int32_t flag);
};

}  // namespace Edit
