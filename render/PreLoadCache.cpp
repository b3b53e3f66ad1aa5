/*
 * Ties a cache limit and an optional loader thread to hooks through which derived classes manage
 * their stored values. The constructor does not call onLimitChanged, so a derived class applies
 * the starting limit itself.
 */
#include "render/PreLoadCache.h"

#include <algorithm>

#include "core/SettingService.h"
#include "core/WorkerThread.h"
#include "effect/object/MediaCacheGeneration.h"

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
    // Owners stop first: their stores are gone by now.
    if (loader_) {
        loader_->stop();
    }
}

void PreLoadCache::stop()
{
    if (loader_) {
        loader_->stop();
    }
    onStop();
}

void PreLoadCache::setCacheSize(std::int32_t megabytes)
{
    limitMegabytes_ = std::max(megabytes, 0);
    onLimitChanged(static_cast<std::uint64_t>(getLimitBytes()));
}

bool PreLoadCache::isLoaderRunning() const
{
    return loader_ && loader_->isRunning();
}

void PreLoadCache::waitIdle()
{
    if (loader_ && loader_->isRunning()) {
        loader_->waitIdle();
    }
}

void PreLoadCache::postLoad(std::function<void()> task)
{
    // Needs a cache built with withLoader, since loader_ is null otherwise.
    loader_->addTask(0, std::move(task));
}

void PreLoadCache::setLoaderQueueLimit(int limit)
{
    loader_->slots.setMax(limit);
}

void PreLoadCache::clear()
{
    // The wait comes before onClear so that a load already queued or running cannot put its value
    // back into the emptied store.
    waitIdle();
    onClear();
    Effect::MediaCacheGeneration::advance();
}

}  // namespace System
