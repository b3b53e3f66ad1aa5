#include "render/IniFileCache.h"

#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"

namespace Cache {

IniFileCache::IniFileCache()
{
    int limit = 0;
    if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
        limit = settings->system.config.getValue("IniFileCacheSize").toInt(0);
    }
    limit_ = limit > 0 ? static_cast<std::size_t>(limit) : 0;
}

IniFileCache::~IniFileCache() = default;

std::shared_ptr<System::IniFile> IniFileCache::getIniFile(const std::wstring& path)
{
    std::lock_guard lock(mutex_);
    if (auto it = files_.find(path); it != files_.end()) {
        return it->second;
    }
    auto file = std::make_shared<System::IniFile>();
    try {
        file->loadFile(path);
    } catch (const std::exception&) {
        file = std::make_shared<System::IniFile>();
    }
    // A full cache forgets its oldest path first (lowest in order is good enough here).
    if (limit_ > 0 && files_.size() >= limit_) {
        files_.erase(files_.begin());
    }
    files_.emplace(path, file);
    return file;
}

}  // namespace Cache
