#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Config.h"

namespace Worker {
class WorkerThread;
}

namespace System {

// Base of the size-limited media caches: a limit in megabytes kept in the
// "Cache" section, and for caches that load ahead a loader thread of their own.
// Lookups and loading arrive with the caches' users; this base holds what
// start-up and shutdown touch.
class PreLoadCache {
public:
    PreLoadCache(const char* sizeKey, std::int32_t defaultMegabytes, bool withLoader);
    virtual ~PreLoadCache();
    PreLoadCache(const PreLoadCache&) = delete;
    PreLoadCache& operator=(const PreLoadCache&) = delete;

    // Stops the loader; the cache stays usable for lookups.
    void stop();

    std::int64_t getLimitBytes() const { return static_cast<std::int64_t>(limitMegabytes_) * 1024 * 1024; }
    bool hasLoader() const { return loader_ != nullptr; }
    bool isLoaderRunning() const;

private:
    std::int32_t limitMegabytes_ = 0;
    Config::Section section_{"Cache"};
    Config::Int limit_;
    std::unique_ptr<Config::SectionStorage> storage_;
    std::unique_ptr<Worker::WorkerThread> loader_;
};

}  // namespace System
