/*
 * Exercises Worker::WorkerThread on real threads: queue limit, cancelling, waiting, stopping,
 * failing tasks and priority. Many tests hold the worker in a task that waits on a Gate, build a
 * known queue behind it, then open the gate and check order or counts. A call that should block
 * runs in std::async, and expectBlocked() looks at its future. Trackers show whether a task ran
 * and was destroyed, and RecordingChannel takes the place of the main window through CoreHooks.
 * The priority tests write a settings file first and read the nice value from inside a worker.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/Log.h"
#include "core/FileName.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/ThreadPriority.h"
#include "core/WorkerThread.h"
#include "platform/os/Thread.h"
#include "InstallFolder.h"

namespace worker_thread_test {

namespace {

using namespace std::chrono_literals;

// Still waiting after 100 ms counts as blocked. A call that really blocks cannot fail this check,
// however slow the machine is.
void expectBlocked(std::future<void>& done)
{
    EXPECT_EQ(done.wait_for(100ms), std::future_status::timeout);
}

// Opens once; every task waiting on it goes on.
class Gate {
public:
    // Call it once per gate: a second set_value() on the same promise throws.
    void open() { promise_.set_value(); }
    void wait() const { future_.wait(); }

private:
    std::promise<void> promise_;
    // Initialised from promise_, which therefore has to be declared before it.
    std::shared_future<void> future_ = promise_.get_future().share();
};

// Keeps the worker's thread busy until the gate opens; returns once the task is running.
void occupy(Worker::WorkerThread& worker, const Gate& release)
{
    // Shared with the task because occupy() may return while the worker is still inside open().
    // The release gate is captured by reference, so the caller must keep it alive until the task
    // has ended.
    auto started = std::make_shared<Gate>();
    worker.postTask([started, &release] {
        started->open();
        release.wait();
    });
    started->wait();
}

// Counts how often tasks holding it ran and how many copies were destroyed.
struct Tracker {
    std::atomic<int> ran{0};
    std::atomic<int> destroyed{0};
};

class Tracked {
public:
    explicit Tracked(Tracker& tracker) : tracker_(tracker) {}
    ~Tracked() { ++tracker_.destroyed; }
    // Without copies, each object adds exactly one to destroyed.
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    void run() const { ++tracker_.ran; }

private:
    Tracker& tracker_;
};

Worker::WorkerThread::Task trackedTask(Tracker& tracker)
{
    // Copies of the returned task share one Tracked, so destroyed rises by one for each
    // trackedTask() call, when the last copy goes.
    auto tracked = std::make_shared<Tracked>(tracker);
    return [tracked] { tracked->run(); };
}

// The main window's channel as the worker sees it: records what is posted.
class RecordingChannel final {
public:
    RecordingChannel()
    {
        hooks_->postCommand = [this](Event::EventCommandType type, std::intptr_t value,
                                     std::unique_ptr<Event::CommandPayload> payload) {
            return post(static_cast<int>(type), value, std::move(payload));
        };
        hooks_->sendCommand = [](Event::EventCommandType, std::intptr_t, Event::CommandPayload*) { return false; };
    }

    bool post(int type, std::intptr_t, std::unique_ptr<Event::CommandPayload> payload)
    {
        // Tasks fail on the worker's thread, so the records are written there while the test owns
        // the object.
        std::lock_guard lock(mutex);
        if (type == 7) {
            // A missing payload or one of another type gives null here and is recorded as a marker
            // text, which the test's comparison then reports.
            const auto* error = dynamic_cast<const Event::Payload<std::string>*>(payload.get());
            texts.push_back(error ? error->value : "no text payload");
        }
        types.push_back(type);
        return true;
    }

    std::mutex mutex;
    std::vector<int> types;
    std::vector<std::string> texts;

private:
    // Declared last and so destroyed first, while the mutex and vectors that the hook writes to
    // still exist.
    System::ScopedHooks<System::CoreHooks> hooks_{System::coreHooks()};
};

TEST(WorkerThreadTest, LimitBlocksAThirdProducerUntilTheNextTaskIsTaken)
{
    Worker::WorkerThread worker("LimitWorker");
    worker.slots.setMax(2);
    Gate started;
    Gate release;
    std::mutex orderMutex;
    std::vector<std::string> order;
    auto note = [&](const std::string& s) {
        std::lock_guard lock(orderMutex);
        order.push_back(s);
    };
    worker.postTask([&] {
        started.open();
        release.wait();
        note("A end");
    });
    // Until the first task is taken it holds one of the two places itself, and posting C could
    // then block the test for good, as release would never open.
    started.wait();
    // The running task holds no place: two more queue at once.
    worker.postTask([&] { note("B"); });
    worker.postTask([&] { note("C"); });
    auto producer = std::async(std::launch::async, [&] {
        worker.postTask([&] { note("D"); });
        note("D queued");
    });
    // B and C fill both places, so D has to wait until the worker takes B.
    expectBlocked(producer);
    release.open();
    producer.get();
    worker.waitIdle();
    // The producer has returned and the worker is idle, so nothing else writes to order and it can
    // be read without the lock.
    ASSERT_EQ(order.size(), 5u);
    // The blocked producer got its place only after the running task ended.
    EXPECT_EQ(order.front(), "A end");
    // The "D queued" note comes from the producer's thread and may land before or after B, C or D,
    // so it is left out of the comparison.
    std::vector<std::string> tasksOnly;
    for (const auto& s : order) {
        if (s != "D queued") {
            tasksOnly.push_back(s);
        }
    }
    EXPECT_EQ(tasksOnly, (std::vector<std::string>{"A end", "B", "C", "D"}));
}

TEST(WorkerThreadTest, CancelRemovesOnlyTheKeyAndFreesTheirPlaces)
{
    Worker::WorkerThread worker("CancelWorker");
    worker.slots.setMax(3);
    Gate release;
    occupy(worker, release);
    Tracker cancelled;
    Tracker kept;
    worker.addTask(5, trackedTask(cancelled));
    worker.addTask(6, trackedTask(kept));
    worker.addTask(5, trackedTask(cancelled));
    worker.cancelTasks(7);  // no such key: nothing changes, nothing is freed
    auto producer = std::async(std::launch::async, [&] {
        worker.addTask(5, trackedTask(cancelled));  // waits for room
    });
    // Keys 5, 6 and 5 fill the three places.
    expectBlocked(producer);
    // Cancelling reaches tasks already in the queue, not the one whose producer is still waiting:
    // that one gets in afterwards and runs.
    worker.cancelTasks(5);
    producer.get();  // two places freed, one taken again
    // The queue now holds the kept task and the new key-5 task: one place left.
    worker.addTask(6, trackedTask(kept));
    auto full = std::async(std::launch::async, [&] { worker.addTask(6, trackedTask(kept)); });
    expectBlocked(full);
    release.open();
    full.get();
    worker.waitIdle();
    // Of the three key-5 tasks two were cancelled unrun and the producer's one ran, yet all three
    // are destroyed by now. All three key-6 tasks ran, so cancelling touched no other key.
    EXPECT_EQ(cancelled.ran, 1);
    EXPECT_EQ(cancelled.destroyed, 3);
    EXPECT_EQ(kept.ran, 3);
}

TEST(WorkerThreadTest, WaitIdleReturnsAfterEverythingQueuedBefore)
{
    Worker::WorkerThread worker("IdleWorker");
    worker.waitIdle();  // idle: the marker alone runs
    Gate release;
    std::atomic<bool> aDone{false};
    std::atomic<bool> bDone{false};
    worker.postTask([&] {
        release.wait();
        aDone = true;
    });
    worker.postTask([&] { bDone = true; });
    // Its marker queues behind both tasks, so it cannot return while the first one holds the
    // worker.
    auto waiter = std::async(std::launch::async, [&] { worker.waitIdle(); });
    expectBlocked(waiter);
    release.open();
    waiter.get();
    EXPECT_TRUE(aDone);
    EXPECT_TRUE(bDone);
}

TEST(WorkerThreadTest, StopFinishesTheRunningTaskAndDestroysTheQueueUnrun)
{
    auto worker = std::make_unique<Worker::WorkerThread>("StopWorker");
    Gate started;
    Gate release;
    Tracker running;
    Tracker queued;
    auto runningTask = trackedTask(running);
    worker->postTask([&, runningTask] {
        started.open();
        release.wait();
        runningTask();
    });
    // Drops the test's own copy, so the worker alone holds the task.
    runningTask = nullptr;
    started.wait();
    worker->addTask(0, trackedTask(queued));
    worker->addTask(3, trackedTask(queued));
    auto stopper = std::async(std::launch::async, [&] { worker->stop(); });
    // isRunning() turns false once stop() has begun, well before the join is over. Waiting for it
    // makes sure that the next check looks at a stop already in progress.
    while (worker->isRunning()) {
        std::this_thread::yield();
    }
    expectBlocked(stopper);  // the join waits for the running task
    release.open();
    stopper.get();
    EXPECT_EQ(running.ran, 1);
    EXPECT_EQ(queued.ran, 0);
    // The queued tasks are gone by the time stop() returns, so whatever they captured is released
    // by then.
    EXPECT_EQ(queued.destroyed, 2);

    worker->stop();  // a second stop does nothing
    worker->waitIdle();  // returns at once on a stopped worker
    Tracker late;
    // A stopped worker takes tasks without blocking or throwing and destroys them unrun, whether
    // they come with a key or not.
    worker->addTask(0, trackedTask(late));
    worker->postTask(trackedTask(late));
    worker->cancelTasks(0);
    EXPECT_EQ(late.ran, 0);
    EXPECT_EQ(late.destroyed, 2);
}

TEST(WorkerThreadTest, StopReleasesAProducerBlockedOnAFullQueue)
{
    Worker::WorkerThread worker("BlockedWorker");
    worker.slots.setMax(1);
    Gate release;
    occupy(worker, release);
    Tracker queued;
    Tracker blocked;
    worker.addTask(0, trackedTask(queued));
    auto producer = std::async(std::launch::async, [&] { worker.addTask(0, trackedTask(blocked)); });
    expectBlocked(producer);
    auto stopper = std::async(std::launch::async, [&] { worker.stop(); });
    producer.get();  // released although the worker never made room
    release.open();
    stopper.get();
    // The producer's task is dropped, not queued late: it never runs and is destroyed once, like
    // the one that had a place.
    EXPECT_EQ(blocked.ran, 0);
    EXPECT_EQ(blocked.destroyed, 1);
    EXPECT_EQ(queued.ran, 0);
    EXPECT_EQ(queued.destroyed, 1);
}

TEST(WorkerThreadTest, SecondMaximumIsIgnored)
{
    Worker::WorkerThread worker("MaxWorker");
    worker.slots.setMax(1);
    worker.slots.setMax(4);
    Gate release;
    occupy(worker, release);
    worker.postTask([] {});
    auto producer = std::async(std::launch::async, [&] { worker.postTask([] {}); });
    // With a limit of 4 the second post would go straight through, so blocking proves that the
    // first maximum of 1 still holds.
    expectBlocked(producer);
    release.open();
    // Room appears only after the occupying task has ended. That matters because release is
    // declared after the worker and destroyed before it.
    producer.get();
}

// The text is expected twice for each case: in the channel's payload and at the end of the log
// message.
struct ThrowCase {
    const char* name;
    std::function<void()> task;
    const char* text;
};

TEST(WorkerThreadTest, ThrowingTasksAreLoggedForwardedAndTheNextTaskRuns)
{
    const std::vector<ThrowCase> cases = {
        {"standard", [] { throw std::runtime_error("task failed.\nsecond line"); }, "task failed.\nsecond line"},
        {"logic", [] { throw std::out_of_range("vector index"); }, "vector index"},
        {"other", [] { throw 42; }, "unknown exception."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingChannel channel;
        LogCapture log;
        std::atomic<bool> nextRan{false};
        {
            // The inner block destroys the worker before the records are read, so the channel's
            // vectors need no lock below.
            Worker::WorkerThread worker("EventTaskWorker");
            worker.postTask(c.task);
            worker.postTask([&] { nextRan = true; });
            worker.waitIdle();
        }
        EXPECT_TRUE(nextRan);
        // One entry only: the second task succeeds and posts nothing.
        ASSERT_EQ(channel.types, std::vector<int>{7});
        EXPECT_EQ(channel.texts, std::vector<std::string>{c.text});
        std::vector<LogCapture::Line> errors;
        for (const auto& line : log.snapshot()) {
            // Log types are told apart by the address of their object.
            if (line.type == &System::Log::ERROR) {
                errors.push_back(line);
            }
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].source, "Worker::WorkerThread::processTask");
        EXPECT_EQ(errors[0].message, std::string("[EventTaskWorker] exception.\n") + c.text);
    }
}

TEST(WorkerThreadTest, FailureWithoutAMainWindowIsDroppedAndFreed)
{
    LogCapture log;
    Worker::WorkerThread worker("NoWindowWorker");
    worker.postTask([] { throw std::runtime_error("nobody listens."); });
    worker.waitIdle();
    // No channel is set up here. The single line is the failure itself; having nobody to post to
    // adds no second one.
    EXPECT_EQ(log.snapshot().size(), 1u);
}

TEST(WorkerThreadTest, ThreadIsNamedAfterTheWorker)
{
    Worker::WorkerThread worker("RenderObjectWorkerVideo");
    std::string name;
    worker.postTask([&] { name = Platform::Os::currentThreadName(); });
    worker.waitIdle();
    // Linux keeps at most 15 characters of a thread name, so "RenderObjectWorkerVideo" is cut
    // after "Wor".
    EXPECT_EQ(name, "RenderObjectWor");
}

// A settings service whose user system.conf holds the worker priority.
class ThreadPriorityTest : public testing::Test {
protected:
    void TearDown() override
    {
        settings.reset();
        System::FileName::resetVariableList();
    }

    void useValue(const std::string& value)
    {
        // The old service goes before the next one is built, so two of these singletons never
        // exist at once.
        settings.reset();
        // The shipped settings files complete the user's one.
        const auto install = TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
        // Written before the service is created, so that the value is there when the settings
        // load.
        std::ofstream(install / "data" / "system.conf") << "[Config]\nWorkerThreadPriority=" << value << "\n";
        settings = std::make_unique<System::Singleton<Setting::SettingService>>();
    }

    // Each call starts a new worker, so the priority setting in force at that moment applies. The
    // value is read inside a task because it belongs to the worker's thread, not to the caller's.
    static int niceOfWorker(const char* name)
    {
        Worker::WorkerThread worker(name);
        int nice = 0;
        worker.postTask([&] { nice = Platform::Os::currentThreadNice(); });
        worker.waitIdle();
        return nice;
    }

    std::unique_ptr<System::Singleton<Setting::SettingService>> settings;
};

TEST_F(ThreadPriorityTest, BelowNormalGivesEveryWorkerNiceFive)
{
    const int base = Platform::Os::currentThreadNice();
    if (base > 5) {
        GTEST_SKIP() << "the test runs with nice " << base << "; lowering it needs privilege";
    }
    useValue("-1");
    // The value is set outright, not added to the base: with a base of 3 the worker still ends at
    // 5.
    EXPECT_EQ(niceOfWorker("EventTaskWorker"), 5);
    EXPECT_EQ(niceOfWorker("RenderVideoWorker"), 5);
    EXPECT_EQ(Platform::Os::currentThreadNice(), base);  // only the workers change
}

TEST_F(ThreadPriorityTest, ZeroEmptyOrMissingLeavesThePriority)
{
    const int base = Platform::Os::currentThreadNice();
    for (const char* value : {"0", ""}) {
        useValue(value);
        EXPECT_EQ(niceOfWorker("PreLoadCache"), base) << value;
    }
    // With no settings service at all a worker must still start and keep the nice value it
    // inherits.
    settings.reset();
    EXPECT_EQ(niceOfWorker("PreLoadCache"), base);
}

TEST_F(ThreadPriorityTest, LevelWithoutNiceValueIsRefusedAndLogged)
{
    const int base = Platform::Os::currentThreadNice();
    // "3" is a number without a nice value and "abc" is no number. Both leave the priority alone
    // and log one line, but with different messages.
    for (const char* value : {"3", "abc"}) {
        SCOPED_TRACE(value);
        useValue(value);
        // Created after useValue(), so lines logged while the settings load are not counted.
        LogCapture log;
        EXPECT_EQ(niceOfWorker("OutputFileWorker"), base);
        const auto lines = log.snapshot();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].type, &System::Log::ERROR);
        if (std::string(value) == "3") {
            EXPECT_EQ(lines[0].message.rfind("::SetThreadPriority() failed in System::Process::SetThreadPriority()", 0),
                      0u);
            EXPECT_NE(lines[0].message.find("0x80070057"), std::string::npos);
        } else {
            EXPECT_NE(lines[0].message.find("WorkerThreadPriority"), std::string::npos);
        }
    }
}

TEST_F(ThreadPriorityTest, RaiseIsAppliedOrItsRefusalLogged)
{
    const int base = Platform::Os::currentThreadNice();
    useValue("1");
    LogCapture log;
    const int nice = niceOfWorker("RenderAudioWorker");
    const auto lines = log.snapshot();
    // Raising the priority needs a privilege that depends on the user running the test, so both
    // outcomes are accepted, but a refusal has to leave the base value and exactly one log line.
    if (nice == -5) {
        EXPECT_TRUE(lines.empty());  // privileged: the raise is allowed
    } else {
        EXPECT_EQ(nice, base);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].message.rfind("::SetThreadPriority() failed in System::Process::SetThreadPriority()", 0),
                  0u);
    }
}

TEST(ThreadPriorityTableTest, WinLevelsMapToNiceValues)
{
    // The signs are opposite: a higher level means a lower nice value, so 1 gives -5 and -1 gives
    // 5. Levels 0, 3 and -3 have no entry and give no value instead of the nearest one.
    const std::vector<std::pair<int, std::optional<int>>> table = {
        {-15, 19}, {-2, 10}, {-1, 5}, {1, -5}, {2, -10}, {15, -20}, {0, std::nullopt}, {3, std::nullopt}, {-3, std::nullopt},
    };
    for (const auto& [level, nice] : table) {
        EXPECT_EQ(System::Process::niceOfPriority(level), nice) << level;
    }
}

}  // namespace

}  // namespace worker_thread_test
