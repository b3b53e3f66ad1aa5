/*
 * Keeps parsed ini files in a store whose loads run as tasks on one worker thread. A lookup
 * supplies the loader, which parses the file and puts the result into the store itself.
 */
#include "render/IniFileCache.h"

#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/WorkerThread.h"

namespace Cache {

namespace {
constexpr int kQueueLimit = 4;
constexpr int kDefaultLimit = 65536;
}  // namespace

IniFileCache::IniFileCache()
    : loader_(std::make_unique<Worker::WorkerThread>("PreLoadCache")),
      store_([this](std::function<void()> task) { loader_->addTask(0, std::move(task)); })
{
    int limit = kDefaultLimit;
    if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
        limit = settings->system.config.getValue("IniFileCacheSize").toInt(kDefaultLimit);
    }
    // Zero and negative settings both become a limit of 0.
    limit_ = limit > 0 ? static_cast<std::size_t>(limit) : 0;
    store_.setLimit(limit_);
    loader_->slots.setMax(kQueueLimit);
}

IniFileCache::~IniFileCache()
{
    // The worker goes first, because its tasks write into the store.
    loader_->stop();
    store_.stop();
}

std::shared_ptr<System::IniFile> IniFileCache::getIniFile(const std::wstring& path, const std::wstring& name)
{
    const std::wstring key = name.empty() ? path : name;
    return store_.get(key, [this, key, path] {
        auto file = std::make_shared<System::IniFile>();
        file->loadFileOrRaise(path, "Cache::IniFileCache::getIniFile");
        // Counts values, plus one so that a file without any still weighs something: sections of 3
        // and 4 values give 8.
        std::uint64_t size = 1;
        for (const auto& [section, values] : file->getSections()) {
            size += values.size();
        }
        store_.store(key, std::move(file), size);
    });
}

void IniFileCache::clear()
{
    // Waits for pending loads, which could otherwise put a file back after the clearing.
    if (loader_->isRunning()) {
        loader_->waitIdle();
    }
    store_.clear();
}

}  // namespace Cache
