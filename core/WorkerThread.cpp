/*
 * Runs queued tasks one at a time on a thread of its own. Producers take a slot in addTask and
 * append under the mutex; threadMain sleeps on an event while the queue is empty and otherwise
 * calls processTask, which gives the slot back. A task's exception goes to the interface thread
 * instead of ending the worker. Stopping clears running_, wakes both sides, joins the thread and
 * discards what is left.
 */
#include "core/WorkerThread.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "core/EventService.h"
#include "core/Log.h"
#include "core/ThreadPriority.h"
#include "platform/os/Thread.h"

namespace Worker {

namespace {

// Counts far beyond any queue limit: after stop, every producer blocked on a
// full queue wakes and finds the worker stopped.
constexpr int kReleaseAll = 1 << 30;

// Hands a task's failure to the interface thread, where the event service raises it again.
void forwardFailure(const char* name, const std::string& text)
{
    System::Log::error("Worker::WorkerThread::processTask", "[%s] exception.\n%s", name, text.c_str());
    Event::postEventCommand(Event::EventCommandType::RethrowException, 0,
                            std::make_unique<Event::Payload<std::string>>(text));
}

// Sets its event when the marker task is destroyed, whether it ran or was discarded.
// The event is shared, so the worker never touches the waiter's stack.
class MarkerSignal {
public:
    explicit MarkerSignal(std::shared_ptr<Sync::Event> event) : event_(std::move(event)) {}
    ~MarkerSignal() { event_->set(); }
    MarkerSignal(const MarkerSignal&) = delete;
    MarkerSignal& operator=(const MarkerSignal&) = delete;

private:
    std::shared_ptr<Sync::Event> event_;
};

}  // namespace

WorkerThread::WorkerThread(const char* name) : name_(name)
{
    thread_ = std::thread([this] { threadMain(); });
    id_ = thread_.get_id();
}

WorkerThread::~WorkerThread()
{
    stop();
}

bool WorkerThread::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void WorkerThread::addTask(std::int32_t key, Task&& task)
{
    if (!isRunning()) {
        Task dropped = std::move(task);
        return;
    }
    // May block while the queue is full, so the mutex must not be held here: processTask needs it
    // to free a slot.
    slots.acquire();
    Task discarded;
    {
        std::lock_guard lock(mutex_);
        if (!running_) {
            // Woken by stop while waiting for room; the task goes unrun,
            // destroyed outside the lock.
            discarded = std::move(task);
        } else {
            tasks_.push_back({key, std::move(task)});
            newTask_.set();
        }
    }
}

void WorkerThread::postTask(std::int32_t key, const Task& task)
{
    Task copy = task;
    addTask(key, std::move(copy));
}

void WorkerThread::postTask(const Task& task)
{
    postTask(0, task);
}

void WorkerThread::cancelTasks(std::int32_t key)
{
    // Declared outside the locked block so that the removed tasks are destroyed after the unlock;
    // their captures may run code of their own.
    std::deque<Entry> removed;
    {
        std::lock_guard lock(mutex_);
        std::deque<Entry> kept;
        for (auto& entry : tasks_) {
            (entry.key == key ? removed : kept).push_back(std::move(entry));
        }
        tasks_ = std::move(kept);
        slots.release(static_cast<int>(removed.size()));
    }
}

std::size_t WorkerThread::getQueueCount() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

// Queues a marker behind the waiting tasks and waits for its destruction. A task of this same
// worker must not call it, as it would wait for itself.
void WorkerThread::waitIdle()
{
    auto done = std::make_shared<Sync::Event>();
    auto signal = std::make_shared<MarkerSignal>(done);
    addTask(-1, [signal] {});
    // The local reference has to go before the wait, or the signal would stay alive and the event
    // would never be set.
    signal.reset();
    done->wait();
}

void WorkerThread::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!running_) {
            return;
        }
        running_ = false;
        newTask_.set();
    }
    slots.release(kReleaseAll);
    thread_.join();
    std::deque<Entry> discarded;
    {
        std::lock_guard lock(mutex_);
        // Destroying the leftovers also destroys any markers among them, which releases callers
        // blocked in waitIdle.
        discarded.swap(tasks_);
    }
}

bool WorkerThread::processTask()
{
    Task task;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
            return false;
        }
        task = std::move(tasks_.front().task);
        tasks_.pop_front();
        // The slot is freed when the task leaves the queue, not when it ends: with 2 slots, one
        // task can run while two wait.
        slots.release(1);
    }
    try {
        task();
        task = nullptr;
    } catch (const std::exception& e) {
        forwardFailure(name_, e.what());
    } catch (...) {
        forwardFailure(name_, "unknown exception.");
    }
    return true;
}

void WorkerThread::threadMain()
{
    Platform::Os::setCurrentThreadName(name_);
    System::Process::setThreadPriority("WorkerThreadPriority");
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (!running_) {
                break;
            }
            if (tasks_.empty()) {
                // Reset under the mutex that addTask and stop hold while setting the event, so a
                // wake-up between this check and the wait is not lost.
                newTask_.reset();
                lock.unlock();
                newTask_.wait();
            }
        }
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (!running_) {
                    break;
                }
            }
            if (!processTask()) {
                break;
            }
        }
    }
}

}  // namespace Worker
