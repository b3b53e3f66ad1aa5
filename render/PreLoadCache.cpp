#include "render/PreLoadCache.h"

#include "core/SettingService.h"
#include "core/WorkerThread.h"

namespace System {

PreLoadCache::PreLoadCache(const char* sizeKey, std::int32_t defaultMegabytes, bool withLoader)
    : limit_(section_, sizeKey, limitMegabytes_, defaultMegabytes)
{
    storage_ = std::make_unique<Config::SectionStorage>(section_, Setting::getUserSettingStore());
    if (withLoader) {
        loader_ = std::make_unique<Worker::WorkerThread>("PreLoadCache");
    }
}

PreLoadCache::~PreLoadCache()
{
    stop();
}

void PreLoadCache::stop()
{
    if (loader_) {
        loader_->stop();
    }
}

bool PreLoadCache::isLoaderRunning() const
{
    return loader_ && loader_->isRunning();
}

}  // namespace System
