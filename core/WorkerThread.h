#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "core/SyncEvent.h"
#include "core/SyncSemaphore.h"

namespace Worker {

// One named thread serving a first-in first-out queue of (key, task) pairs.
class WorkerThread {
public:
    using Task = std::function<void()>;

    // The name is not copied: owners pass string literals.
    explicit WorkerThread(const char* name);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // The owner bounds the queue right after construction, before any task is queued.
    Sync::Semaphore slots;

    void addTask(std::int32_t key, Task&& task);
    void postTask(std::int32_t key, const Task& task);
    void postTask(const Task& task);
    void cancelTasks(std::int32_t key);
    void waitIdle();
    void stop();
    // Tasks waiting in the queue, not counting the one that runs.
    std::size_t getQueueCount() const;

    const char* getName() const { return name_; }
    bool isRunning() const;
    // Whether the caller is this worker's own thread.
    bool isCurrentThread() const { return std::this_thread::get_id() == id_; }

private:
    struct Entry {
        std::int32_t key;
        Task task;
    };

    void threadMain();
    bool processTask();

    const char* name_;
    mutable std::mutex mutex_;
    Sync::Event newTask_;
    std::deque<Entry> tasks_;
    bool running_ = true;
    std::thread thread_;
    // Kept apart from thread_, which stop() joins while others may ask.
    std::thread::id id_;
};

}  // namespace Worker
