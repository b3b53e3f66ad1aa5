#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/Config.h"
#include "render/LruCache.h"

namespace Worker {
class WorkerThread;
}

namespace System {

// Base of the size-limited media caches: a limit in megabytes kept in the
// "Cache" section, and for caches that load ahead a loader thread of their own.
class PreLoadCache {
public:
    PreLoadCache(const char* sizeKey, std::int32_t defaultMegabytes, bool withLoader);
    virtual ~PreLoadCache();
    PreLoadCache(const PreLoadCache&) = delete;
    PreLoadCache& operator=(const PreLoadCache&) = delete;

    // Stops the loader and wakes every waiter empty; lookups stay usable.
    void stop();

    std::int64_t getLimitBytes() const { return static_cast<std::int64_t>(limitMegabytes_) * 1024 * 1024; }
    std::int32_t getCacheSize() const { return limitMegabytes_; }
    // Sets the limit and evicts at once.
    void setCacheSize(std::int32_t megabytes);
    bool hasLoader() const { return loader_ != nullptr; }
    bool isLoaderRunning() const;
    // Returns when no load runs or waits.
    void waitIdle();
    // Waits for the loader, then drops every stored value; inputs then read
    // their media information again.
    virtual void clear();

protected:
    Worker::WorkerThread* getLoader() const { return loader_.get(); }
    // Blocks while the loader's queue is full.
    void postLoad(std::function<void()> task);
    void setLoaderQueueLimit(int limit);
    virtual void onLimitChanged(std::uint64_t) {}
    virtual void onStop() {}
    virtual void onClear() {}

private:
    std::int32_t limitMegabytes_ = 0;
    Config::Section section_{"Cache"};
    Config::Int limit_;
    std::unique_ptr<Config::SectionStorage> storage_;
    std::unique_ptr<Worker::WorkerThread> loader_;
};

// Posts a task to a loader thread; the store only needs this much of it.
using LoadPoster = std::function<void(std::function<void()>)>;

// Keyed LRU store with loads that run at most once per key while pending.
// A loader hands its value to `store`; one that stores nothing, raises or is
// discarded wakes its waiters empty.
template <class K, class V, class Hash = std::hash<K>>
class PreLoadStore {
public:
    using Loader = std::function<void()>;

    explicit PreLoadStore(LoadPoster poster) : poster_(std::move(poster)) { pending_.max_load_factor(1.0f); }

    // Waits for a load in flight or starts one; empty when nothing came.
    std::shared_ptr<V> get(const K& key, Loader loader)
    {
        std::shared_ptr<LoadTask> task;
        bool added = false;
        {
            std::unique_lock lock(mutex_);
            if (auto value = store_.find(key)) {
                return value;
            }
            if (stopped_) {
                return {};
            }
            std::tie(task, added) = reservePending(key);
            if (added) {
                lock.unlock();
                post(key, task, std::move(loader));
            }
        }
        return wait(*task);
    }

    // Reserves the key for an outside producer. True when the caller must
    // produce it and end with `store` or `release`; otherwise `value` holds
    // what was stored or awaited.
    bool reserve(const K& key, std::shared_ptr<V>& value)
    {
        std::shared_ptr<LoadTask> task;
        {
            std::lock_guard lock(mutex_);
            if ((value = store_.find(key))) {
                return false;
            }
            if (stopped_) {
                return false;
            }
            bool added = false;
            std::tie(task, added) = reservePending(key);
            if (added) {
                return true;
            }
        }
        value = wait(*task);
        return false;
    }

    // Ends a reservation without a value: its waiters wake empty.
    void release(const K& key)
    {
        std::lock_guard lock(mutex_);
        finishPending(key, {});
    }

    void preLoad(const K& key, Loader loader)
    {
        std::shared_ptr<LoadTask> task;
        {
            std::lock_guard lock(mutex_);
            if (stopped_ || store_.find(key)) {
                return;
            }
            bool added = false;
            std::tie(task, added) = reservePending(key);
            if (!added) {
                return;
            }
        }
        post(key, task, std::move(loader));
    }

    std::shared_ptr<V> find(const K& key)
    {
        std::lock_guard lock(mutex_);
        return store_.find(key);
    }

    void store(const K& key, std::shared_ptr<V> value, std::uint64_t size)
    {
        if (!value) {
            return;
        }
        std::lock_guard lock(mutex_);
        store_.insert(key, value, size);
        finishPending(key, value);
    }

    void removeIf(const std::function<bool(const K&)>& predicate)
    {
        std::lock_guard lock(mutex_);
        store_.removeIf(predicate);
    }

    void setLimit(std::uint64_t limit)
    {
        std::lock_guard lock(mutex_);
        store_.limit = limit;
        store_.trim();
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        store_.clear();
    }

    // Wakes every waiter empty; later requests load nothing.
    void stop()
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        for (auto& [key, task] : pending_) {
            signal(*task, {});
        }
        pending_.clear();
    }

    std::uint64_t getTotal()
    {
        std::lock_guard lock(mutex_);
        return store_.total;
    }
    std::size_t getCount()
    {
        std::lock_guard lock(mutex_);
        return store_.count();
    }
    // Threads waiting on the key's pending load.
    int getWaiterCount(const K& key)
    {
        std::lock_guard lock(mutex_);
        const auto it = pending_.find(key);
        return it == pending_.end() ? 0 : it->second->waiters.load();
    }
    std::size_t getPendingCount()
    {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

private:
    struct LoadTask {
        std::mutex mutex;
        std::condition_variable done;
        bool signalled = false;
        std::atomic<int> waiters{0};
        std::shared_ptr<V> result;
    };

    std::pair<std::shared_ptr<LoadTask>, bool> reservePending(const K& key)
    {
        auto [it, added] = pending_.try_emplace(key);
        if (added) {
            it->second = std::make_shared<LoadTask>();
        }
        return {it->second, added};
    }

    void finishPending(const K& key, std::shared_ptr<V> value)
    {
        const auto it = pending_.find(key);
        if (it == pending_.end()) {
            return;
        }
        signal(*it->second, std::move(value));
        pending_.erase(it);
    }

    static void signal(LoadTask& task, std::shared_ptr<V> value)
    {
        std::lock_guard lock(task.mutex);
        task.result = std::move(value);
        task.signalled = true;
        task.done.notify_all();
    }

    static std::shared_ptr<V> wait(LoadTask& task)
    {
        std::unique_lock lock(task.mutex);
        ++task.waiters;
        task.done.wait(lock, [&] { return task.signalled; });
        return task.result;
    }

    // Ends the load's reservation when the task ran or was discarded unrun.
    struct Finisher {
        Finisher(PreLoadStore* owner_, K key_, std::shared_ptr<LoadTask> task_)
            : owner(owner_), key(std::move(key_)), task(std::move(task_))
        {
        }
        Finisher(const Finisher&) = delete;
        Finisher& operator=(const Finisher&) = delete;
        PreLoadStore* owner;
        K key;
        std::shared_ptr<LoadTask> task;
        ~Finisher() { owner->finishIfSame(key, task); }
    };

    void finishIfSame(const K& key, const std::shared_ptr<LoadTask>& task)
    {
        std::lock_guard lock(mutex_);
        const auto it = pending_.find(key);
        if (it != pending_.end() && it->second == task) {
            finishPending(key, {});
        }
    }

    void post(const K& key, const std::shared_ptr<LoadTask>& task, Loader loader)
    {
        auto finisher = std::make_shared<Finisher>(this, key, task);
        auto run = [finisher, loader = std::move(loader)] {
            try {
                if (loader) {
                    loader();
                }
            } catch (const std::exception&) {
                // The loader reports its own failure; the waiters get empty.
            }
            finisher->owner->finishIfSame(finisher->key, finisher->task);
        };
        finisher.reset();
        try {
            poster_(std::move(run));
        } catch (...) {
            release(key);
            throw;
        }
    }

    LoadPoster poster_;
    std::mutex mutex_;
    bool stopped_ = false;
    std::unordered_map<K, std::shared_ptr<LoadTask>, Hash> pending_{8};
    LruCache<K, V, Hash> store_;
};

// A loading cache over one store whose loads run on the cache's own loader
// thread, at most `queueLimit` queued; `onQueued` runs as each load is queued.
template <class StoreType>
class StoredPreLoadCache : public PreLoadCache {
public:
    using Store = StoreType;

    Store& getStore() { return store_; }

protected:
    StoredPreLoadCache(const char* sizeKey, std::int32_t defaultMegabytes, int queueLimit,
                       std::function<void()> onQueued = {})
        : PreLoadCache(sizeKey, defaultMegabytes, true),
          store_([this, onQueued = std::move(onQueued)](std::function<void()> task) {
              if (onQueued) {
                  onQueued();
              }
              postLoad(std::move(task));
          })
    {
        store_.setLimit(static_cast<std::uint64_t>(getLimitBytes()));
        setLoaderQueueLimit(queueLimit);
    }

    void onLimitChanged(std::uint64_t limitBytes) override { store_.setLimit(limitBytes); }
    void onStop() override { store_.stop(); }
    void onClear() override { store_.clear(); }

    Store store_;
};

}  // namespace System
