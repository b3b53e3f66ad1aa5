/*
 * Runs the window service's real message loop and checks what reaches the interface thread:
 * commands posted or sent by other threads, results and failures of the event worker, wait handles
 * and timers. Each test sets up its callbacks and its source of events, then enters
 * processMessage, which blocks until a callback quits the loop or a worker's exception leaves it;
 * the expectations follow. The fixture connects the core's hooks to the window service and the
 * platform loop, and routes commands to the handlers a test has entered in a map.
 */
#include "window/WindowService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "InstallFolder.h"
#include "core/CoreHooks.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/EventService.h"
#include "core/Log.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "core/SyncEvent.h"
#include "core/SyncTimer.h"
#include "core/Timer.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/WaitHandles.h"
#include "QtApplication.h"

namespace {

using Clock = std::chrono::steady_clock;

// An exception text whose destruction is counted, to see owned payloads freed.
struct CountedError final : Event::CommandPayload {
    // The counter belongs to the test and must outlive the payload. It is atomic because a payload
    // may be freed on the thread that posted it as well as on the interface thread.
    explicit CountedError(std::atomic<int>& count) : count_(count) {}
    ~CountedError() override { ++count_; }
    std::atomic<int>& count_;
};

class WindowServiceTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestSupport::ensureQtApplication();
    }

    // Runs after the fixture's members are constructed, so the services already exist when the
    // hooks are filled in.
    void SetUp() override
    {
        // The wiring that the program makes in app/: the main window's queue,
        // the loop's timers and the commands above the core.
        hooks->postCommand = &Window::WindowService::postCommand;
        hooks->sendCommand = &Window::WindowService::sendCommand;
        // Splits the handle into the descriptor and the flag for resetting on wait, which the
        // platform function takes separately.
        hooks->addLoopHandle = [](Sync::WaitHandle handle, std::function<void()> callback) {
            Platform::Ui::addWaitHandle(handle.fd, handle.resetByWait, std::move(callback));
            return true;
        };
        hooks->removeLoopHandle = [](Sync::WaitHandle handle) { Platform::Ui::removeWaitHandle(handle.fd); };
        // A command without an entry in the map is ignored, so a test lists only those it wants to
        // observe.
        hooks->runCommand = [this](Event::EventCommandType type, std::intptr_t value, Event::CommandPayload* payload) {
            if (const auto found = handlers.find(type); found != handlers.end()) {
                found->second(value, payload);
            }
        };
        // Lines can come from the worker thread, hence the lock around the vector. Source and
        // message are joined with a colon, the form that the failure test compares.
        System::Log::handler = [this](const System::Log::Type* type, const char* source, const char* message) {
            std::lock_guard lock(logMutex);
            log.push_back({type, std::string(source) + ": " + message});
        };
    }
    // The handler captures the fixture, so it has to be replaced before the members go. Lines
    // logged while the services are being destroyed are then discarded.
    void TearDown() override { System::Log::handler = System::Log::discardLine; }

    Event::EventService& events() { return *System::Singleton<Event::EventService>::getInstance(); }
    Window::WindowService& windows() { return *System::Singleton<Window::WindowService>::getInstance(); }

    // Declared first and therefore destroyed last, after the handlers, the log and the services
    // below.
    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
    std::map<Event::EventCommandType, std::function<void(std::intptr_t value, Event::CommandPayload* payload)>>
        handlers;
    std::mutex logMutex;
    std::vector<std::pair<const System::Log::Type*, std::string>> log;
    // The settings first: the main window paints with the style's colours.
    struct Installed {
        // As a member ahead of the service holders, this creates the folder before the setting
        // service is constructed and resets the file name variables only after all three services
        // are destroyed.
        Installed() { TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"}); }
        ~Installed() { System::FileName::resetVariableList(); }
    } installed;
    System::Singleton<Setting::SettingService> settingsHolder;
    // The event service next, as start-up creates them.
    System::Singleton<Event::EventService> eventHolder;
    // Constructed last and destroyed first, so the event service and the settings exist for its
    // whole life.
    System::Singleton<Window::WindowService> windowHolder;
};

TEST_F(WindowServiceTest, WorkerPostsArriveInOrderOnTheInterfaceThread)
{
    // The producer may start before the loop does; its early posts wait in the queue until
    // processMessage takes them. Frame 499, the last one, ends the loop, so a lost last post would
    // hang the test instead of passing it.
    constexpr int kCount = 500;
    const auto interfaceThread = std::this_thread::get_id();
    std::vector<int> frames;
    bool allOnInterfaceThread = true;
    // The vector and the flag need no lock, because the listener is expected to run on the
    // interface thread only, which is what the flag verifies.
    events().frameRenderedListeners.subscribe(this, [&](int kind, int frame) {
        EXPECT_EQ(kind, 2);
        allOnInterfaceThread = allOnInterfaceThread && std::this_thread::get_id() == interfaceThread;
        frames.push_back(frame);
        if (frame == kCount - 1) {
            Platform::Ui::quitEventLoop();
        }
    });
    std::thread producer([] {
        for (int i = 0; i < kCount; ++i) {
            Event::postEventCommand(Event::EventCommandType::ScenePreviewFrame, i);
        }
    });
    windows().processMessage();
    producer.join();
    // An assertion and not an expectation, since the loop below indexes the vector up to kCount -
    // 1.
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(frames[static_cast<std::size_t>(i)], i);
    }
    EXPECT_TRUE(allOnInterfaceThread);
}

TEST_F(WindowServiceTest, SendRunsOnTheInterfaceThreadBeforeTheSenderResumes)
{
    const auto interfaceThread = std::this_thread::get_id();
    int image = 0;
    std::atomic<bool> ranOnInterfaceThread{false};
    std::atomic<const int*> seen{nullptr};
    handlers[Event::EventCommandType::SetClipboardImage] = [&](std::intptr_t, Event::CommandPayload* payload) {
        ranOnInterfaceThread = std::this_thread::get_id() == interfaceThread;
        // The cast is to a reference, so a payload of another type would throw instead of giving a
        // null pointer.
        seen = dynamic_cast<const Event::Payload<const int*>&>(*payload).value;
    };
    bool sent = false;
    const int* seenWhenResumed = nullptr;
    bool sentHere = false;
    const int* seenHere = nullptr;
    std::thread sender([&] {
        // The payload lives on the sender's stack. That works because the send does not return
        // until the handler has finished with it.
        Event::Payload<const int*> payload(&image);
        sent = Event::sendEventCommand(Event::EventCommandType::SetClipboardImage, 0, &payload);
        // Read directly after the send: had it returned early, this would still be null and not
        // the address of image.
        seenWhenResumed = seen;
        Platform::Ui::postTask([&] {
            // On the interface thread a send runs at once.
            seen = nullptr;
            // The address of sentHere serves only as a pointer different from the first one.
            // Together with clearing seen, it shows that the handler ran again within this call;
            // waiting for the loop here would block the very thread that runs it.
            Event::Payload<const int*> here(reinterpret_cast<const int*>(&sentHere));
            sentHere = Event::sendEventCommand(Event::EventCommandType::SetClipboardImage, 0, &here);
            seenHere = seen;
            Platform::Ui::quitEventLoop();
        });
    });
    windows().processMessage();
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(ranOnInterfaceThread);
    EXPECT_EQ(seenWhenResumed, &image);
    EXPECT_TRUE(sentHere);
    EXPECT_EQ(seenHere, reinterpret_cast<const int*>(&sentHere));
}

TEST_F(WindowServiceTest, WorkerFailureLeavesTheLoopWithItsTextAndLaterCommandsAreDropped)
{
    std::atomic<int> freed{0};
    int shown = 0;
    handlers[Event::EventCommandType::ShowException] = [&](std::intptr_t, Event::CommandPayload*) { ++shown; };
    events().getWorker().postTask([&] {
        // Queued behind the failure: never shown, but freed when the loop has ended.
        throw std::runtime_error("render failed.\n\n[Place]\nRender::X::y()");
    });
    // Waits until the worker has thrown, so that the command posted next is certain to stand
    // behind the failure.
    events().getWorker().waitIdle();
    Event::postEventCommand(Event::EventCommandType::ShowException, 0, std::make_unique<CountedError>(freed));
    try {
        windows().processMessage();
        FAIL() << "the loop ended without the worker's exception";
    } catch (const std::runtime_error& e) {
        // The text must come through the change of threads unaltered, including its line breaks.
        EXPECT_STREQ(e.what(), "render failed.\n\n[Place]\nRender::X::y()");
    }
    EXPECT_EQ(shown, 0);
    // Dropping the queued command must still destroy its payload, once.
    EXPECT_EQ(freed, 1);
    {
        std::lock_guard lock(logMutex);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].first, &System::Log::ERROR);
        EXPECT_EQ(log[0].second,
                  "Worker::WorkerThread::processTask: [EventTaskWorker] exception.\nrender failed.\n\n[Place]\nRender::X::y()");
    }

    // After the loop: a worker's post is dropped and freed, its send returns unrun.
    std::atomic<int> clipboard{0};
    handlers[Event::EventCommandType::SetClipboardImage] = [&](std::intptr_t, Event::CommandPayload*) { ++clipboard; };
    // With the loop gone, a send that waited for an answer would never return, so both calls have
    // to report false at once. The payload of the refused post is freed too, which takes the count
    // from 1 to 2.
    std::thread late([&] {
        EXPECT_FALSE(Event::postEventCommand(Event::EventCommandType::ShowException, 0,
                                             std::make_unique<CountedError>(freed)));
        EXPECT_FALSE(Event::sendEventCommand(Event::EventCommandType::SetClipboardImage, 0));
    });
    late.join();
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(clipboard, 0);
    EXPECT_EQ(shown, 0);
}

TEST_F(WindowServiceTest, QueuedHistogramRequestGivesWayToTheNext)
{
    std::promise<void> release;
    std::promise<void> started;
    // Holds the worker inside a first task. While it waits there, both histogram requests have to
    // stay queued, which is the only state in which one can replace the other.
    events().getWorker().postTask([&] {
        started.set_value();
        release.get_future().wait();
    });
    started.get_future().wait();
    std::atomic<int> computed{0};
    std::vector<int> requests;
    int updates = 0;
    handlers[Event::EventCommandType::HistogramUpdated] = [&](std::intptr_t, Event::CommandPayload*) {
        ++updates;
        // The quit is posted, so it takes effect after this handler has returned.
        Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); });
    };
    for (int frame : {1, 2}) {
        // The frame is captured by value, because the worker runs the task after the loop variable
        // is gone. Request 2 displaces request 1, so one computation and one update remain.
        events().postEventTask(Event::EventCommandType::HistogramUpdated, [&, frame] {
            ++computed;
            requests.push_back(frame);
        });
    }
    release.set_value();
    windows().processMessage();
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(requests, std::vector<int>{2});
    EXPECT_EQ(updates, 1);
}

TEST_F(WindowServiceTest, WaitableTimerRunsItsCallbackUntilCleared)
{
    // The first timer is under test. The second starts only when the first is cleared and keeps
    // the loop alive for about 4 x 12 = 48 ms, time in which a tick after the clear would raise
    // the count above 5.
    Sync::Timer timer;
    Sync::Timer witness;
    const auto interfaceThread = std::this_thread::get_id();
    int ticks = 0;
    int witnessTicks = 0;
    bool onInterfaceThread = true;
    // Taken before the timer is started, so the measured time covers all five periods.
    const auto start = Clock::now();
    std::chrono::milliseconds elapsed{};
    windows().addWaitHandle(timer.getHandle(), [&] {
        onInterfaceThread = onInterfaceThread && std::this_thread::get_id() == interfaceThread;
        if (++ticks == 5) {
            elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            timer.clear();
            witness.setInterval(12);
        }
    });
    // A second registration of the same handle keeps the first callback.
    windows().addWaitHandle(timer.getHandle(), [&] { ticks += 100; });
    windows().addWaitHandle(witness.getHandle(), [&] {
        // Several witness periods pass after the clear.
        if (++witnessTicks == 4) {
            Platform::Ui::quitEventLoop();
        }
    });
    timer.setInterval(12);
    windows().processMessage();
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(onInterfaceThread);
    // Five periods of 12 ms cannot fit in less than 60 ms; a generous upper bound only catches a runaway.
    EXPECT_GE(elapsed.count(), 60 - 1);
    EXPECT_LT(elapsed.count(), 5000);
    // The service outlives these local timers, so their handles are taken out of the loop before
    // the timers are destroyed.
    windows().removeWaitHandle(timer.getHandle());
    windows().removeWaitHandle(witness.getHandle());
    EXPECT_FALSE(Platform::Ui::isWaitHandleWatched(timer.getHandle().fd));
    windows().removeWaitHandle(timer.getHandle());  // unknown now: ignored
}

TEST_F(WindowServiceTest, EventHandleStaysSignalledUntilReset)
{
    Sync::Event event;
    int calls = 0;
    // The event is set once, yet the callback has to run three times. If waiting reset the event,
    // the count would stop at 1 and the loop would not end. After the reset no fourth call may
    // follow.
    windows().addWaitHandle(event.getHandle(), [&] {
        // A manual-reset event keeps firing until its owner resets it.
        if (++calls == 3) {
            event.reset();
            Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); });
        }
    });
    event.set();
    windows().processMessage();
    EXPECT_EQ(calls, 3);
    windows().removeWaitHandle(event.getHandle());
}

TEST_F(WindowServiceTest, ThreadTimerSetTwiceKeepsItsIdentifierAndOnlyTheSecondCallback)
{
    System::Timer never;
    never.clear();  // never set: nothing happens
    // Zero stands for a timer that is not set; the clear further down returns to it.
    EXPECT_EQ(never.getId(), 0u);

    System::Timer timer;
    int first = 0;
    int second = 0;
    timer.set(5, [&] { ++first; });
    const auto id = timer.getId();
    EXPECT_NE(id, 0u);
    // Setting a running timer replaces interval and callback under the same identifier, so the
    // first counter has to stay 0.
    timer.set(10, [&] {
        if (++second == 3) {
            timer.clear();  // a one-shot use clears from its own callback
            Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); });
        }
    });
    EXPECT_EQ(timer.getId(), id);
    windows().processMessage();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(timer.getId(), 0u);
    System::Timer::dispatch(id);  // a late message for the old identifier finds nothing
    EXPECT_EQ(second, 3);

    System::Timer other;
    other.set(1000, [] {});
    // The identifier of a cleared timer is not given to the next one, so a late message for the
    // old one cannot run the new callback.
    EXPECT_NE(other.getId(), id);
    EXPECT_NE(other.getId(), 0u);
}

}  // namespace
