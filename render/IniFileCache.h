#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace System {
class IniFile;
}

namespace Cache {

// Parsed ini-style files shared by path (text presets); at most the number of
// entries that the system setting "IniFileCacheSize" allows.
class IniFileCache {
public:
    IniFileCache();
    ~IniFileCache();
    IniFileCache(const IniFileCache&) = delete;
    IniFileCache& operator=(const IniFileCache&) = delete;

    // Never empty: a file that cannot be read gives a table without sections.
    std::shared_ptr<System::IniFile> getIniFile(const std::wstring& path);

    std::size_t getLimit() const { return limit_; }

private:
    std::size_t limit_ = 0;
    std::mutex mutex_;
    std::map<std::wstring, std::shared_ptr<System::IniFile>> files_;
};

}  // namespace Cache
