#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "render/MediaCacheKey.h"
#include "render/PreLoadCache.h"

namespace System {
class IniFile;
}

namespace Worker {
class WorkerThread;
}

namespace Cache {

// Parsed ini-style files, at most "IniFileCacheSize" values of the system settings.
class IniFileCache {
public:
    using Store = System::PreLoadStore<std::wstring, System::IniFile, WideNameHash>;

    IniFileCache();
    ~IniFileCache();
    IniFileCache(const IniFileCache&) = delete;
    IniFileCache& operator=(const IniFileCache&) = delete;

    // Keyed by the name when given, else the path; empty when the file does not load.
    std::shared_ptr<System::IniFile> getIniFile(const std::wstring& path, const std::wstring& name = {});
    void clear();

    std::size_t getLimit() const { return limit_; }
    Store& getStore() { return store_; }

private:
    std::size_t limit_ = 0;
    std::unique_ptr<Worker::WorkerThread> loader_;
    Store store_;
};

}  // namespace Cache
