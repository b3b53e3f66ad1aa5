/*
 * Checks the event service in its three roles: keeping listener lists by owner, sending numbered
 * commands to the right place, and running tasks on a worker that reports back by posting
 * commands. Low-numbered commands go to listener lists, while later ones reach a hook that the
 * tests replace to see what arrives. The worker tests replace the post hook too and keep what
 * would have gone to the main window. They must wait until the worker is idle before they read it.
 */
#include "core/EventService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CoreHooks.h"
#include "core/Log.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"

namespace {

// The log capture is declared first, so it is in place before the service is built and outlives
// it.
class EventServiceTest : public testing::Test {
protected:
    LogCapture log;
    Event::EventService service;
};

TEST_F(EventServiceTest, RemovingAnOwnerLeavesEveryListAndKeepsTheOthersInOrder)
{
    std::vector<std::string> calls;
    // Only the addresses matter: they are the owner keys, and the values are never read.
    int a = 0;
    int b = 0;
    int c = 0;
    service.cursorFrameListeners.subscribe(&a, [&](int f) { calls.push_back("a" + std::to_string(f)); });
    service.cursorFrameListeners.subscribe(&b, [&](int f) { calls.push_back("b" + std::to_string(f)); });
    // A second entry of the same owner in the same list, with another owner between, so removal
    // has to take both and not stop at the first.
    service.cursorFrameListeners.subscribe(&a, [&](int f) { calls.push_back("a'" + std::to_string(f)); });
    service.cursorFrameListeners.subscribe(&c, [&](int f) { calls.push_back("c" + std::to_string(f)); });
    service.selectRangeListeners.subscribe(&a, [&](int, int) { calls.push_back("range a"); });
    service.exitListeners.subscribe(&a, [&] { calls.push_back("exit a"); });
    service.projectSaveListeners.subscribe(&a, [&] { calls.push_back("save a"); });
    service.projectSaveListeners.subscribe(&c, [&] { calls.push_back("save c"); });

    service.removeListeners(&a);
    service.cursorFrameListeners.call(7);
    service.callHandlers(service.selectRangeListeners, 1, 2);
    service.exitListeners.call();
    service.projectSaveListeners.call();
    EXPECT_EQ(calls, (std::vector<std::string>{"b7", "c7", "save c"}));
    EXPECT_EQ(service.selectRangeListeners.size(), 0u);
    EXPECT_EQ(service.exitListeners.size(), 0u);
}

TEST_F(EventServiceTest, RecreatedSubscriberLeavesNoEntryOfItsOldSelf)
{
    // Panels subscribe to the singleton and not to the fixture's own service, so a holder has to
    // exist before the first panel is made and outlast the last one.
    System::Singleton<Event::EventService> holder;
    auto& events = *System::Singleton<Event::EventService>::getInstance();
    struct Panel : Event::EventInstance {
        Panel()
        {
            getEventService()->waveformReadyListeners.subscribe(getEventOwner(), [] {});
            getEventService()->modifiedListeners.subscribe(getEventOwner(), [](bool) {});
        }
    };
    auto panel = std::make_unique<Panel>();
    EXPECT_EQ(events.waveformReadyListeners.size(), 1u);
    // The old panel goes first, so the new one may well get the same address. An entry left behind
    // would then look like the new panel's own, and only the list size gives it away.
    panel.reset();
    panel = std::make_unique<Panel>();
    EXPECT_EQ(events.waveformReadyListeners.size(), 1u);
    EXPECT_EQ(events.modifiedListeners.size(), 1u);
    panel.reset();
    EXPECT_EQ(events.waveformReadyListeners.size(), 0u);
    EXPECT_EQ(events.modifiedListeners.size(), 0u);
}

TEST_F(EventServiceTest, CommandsReachTheirListsWithTheirKind)
{
    std::vector<std::string> calls;
    // Types 0 and 2 go to the frame list, 1 and 3 to the audio list. The kind is 1 for types 0 and
    // 1 and 2 for types 2 and 3, so type 3 with value 13 arrives as "audio 2 13".
    service.frameRenderedListeners.subscribe(this, [&](int kind, int frame) {
        calls.push_back("frame " + std::to_string(kind) + " " + std::to_string(frame));
    });
    service.audioRenderedListeners.subscribe(this, [&](int kind, int position) {
        calls.push_back("audio " + std::to_string(kind) + " " + std::to_string(position));
    });
    service.waveformReadyListeners.subscribe(this, [&] { calls.push_back("waveform"); });
    service.processEventCommandMessage(0, 10);
    service.processEventCommandMessage(1, 11);
    service.processEventCommandMessage(2, 12);
    service.processEventCommandMessage(3, 13);
    service.processEventCommandMessage(4, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame 1 10", "audio 1 11", "frame 2 12", "audio 2 13", "waveform"}));
}

TEST_F(EventServiceTest, CommandsAboveTheCoreReachTheHookWithValueAndPayload)
{
    System::ScopedHooks<System::CoreHooks> hooks(System::coreHooks());
    std::vector<std::pair<int, std::intptr_t>> calls;
    Event::CommandPayload* seen = nullptr;
    hooks->runCommand = [&](Event::EventCommandType type, std::intptr_t value, Event::CommandPayload* payload) {
        calls.push_back({static_cast<int>(type), value});
        seen = payload;
    };
    Event::Payload<int> data(3);
    // 7, 8 and 9 are left out because they carry texts and have tests of their own. The value is
    // ten times the type, so a mix-up between calls would show.
    for (int type : {5, 6, 10, 11, 12, 13, 14}) {
        service.processEventCommandMessage(type, type * 10, &data);
    }
    EXPECT_EQ(calls, (std::vector<std::pair<int, std::intptr_t>>{
                         {5, 50}, {6, 60}, {10, 100}, {11, 110}, {12, 120}, {13, 130}, {14, 140}}));
    // The hook gets the caller's own payload object, not a copy. seen holds only what the last
    // call passed.
    EXPECT_EQ(seen, &data);
    // The list commands stay with the core.
    service.processEventCommandMessage(0, 1);
    service.processEventCommandMessage(4, 0);
    EXPECT_EQ(calls.size(), 7u);
}

TEST_F(EventServiceTest, UnknownTypeWarnsAndDoesNothingElse)
{
    System::ScopedHooks<System::CoreHooks> hooks(System::coreHooks());
    int called = 0;
    hooks->runCommand = [&](Event::EventCommandType, std::intptr_t, Event::CommandPayload*) { ++called; };
    // One above the highest type used in these tests and one below the lowest, so both ends of the
    // range are tried.
    service.processEventCommandMessage(15, 0);
    service.processEventCommandMessage(-1, 0);
    EXPECT_EQ(called, 0);
    const auto lines = log.snapshot();
    ASSERT_EQ(lines.size(), 2u);
    // A line's type is a pointer to a shared level object, so it is compared by address.
    EXPECT_EQ(lines[0].type, &System::Log::WARN);
    EXPECT_EQ(lines[0].source, "Event::EventService::processEventCommandMessage");
    EXPECT_EQ(lines[0].message, "unknown EventCommandType.");
}

TEST_F(EventServiceTest, RethrowRaisesTheSameTextOnTheCaller)
{
    // The text already has its place block, so it must come out as it went in, with nothing added
    // on the way.
    Event::Payload<std::string> copy("worker failed.\n\n[Place]\nA::b()");
    try {
        service.processEventCommandMessage(7, 0, &copy);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "worker failed.\n\n[Place]\nA::b()");
    }
}

TEST_F(EventServiceTest, PostedBoxesAreLoggedAndShown)
{
    System::ScopedHooks<System::CoreHooks> hooks(System::coreHooks());
    std::vector<std::string> shown;
    std::vector<std::wstring> errors;
    hooks->runCommand = [&](Event::EventCommandType type, std::intptr_t, Event::CommandPayload* payload) {
        if (type == Event::EventCommandType::ShowException) {
            // The cast to a reference throws if the payload holds another type, so a wrong payload
            // fails the test instead of being misread.
            shown.push_back(dynamic_cast<const Event::Payload<std::string>&>(*payload).value);
        } else if (type == Event::EventCommandType::ShowError) {
            errors.push_back(dynamic_cast<const Event::Payload<std::wstring>&>(*payload).value);
        }
    };
    // The percent signs would be taken as conversions if a text were ever used as a format, so
    // both must arrive unchanged.
    Event::Payload<std::string> exceptionText("bad %s");
    Event::Payload<std::wstring> errorText(L"100% 失敗");
    service.processEventCommandMessage(8, 0, &exceptionText);
    service.processEventCommandMessage(9, 0, &errorText);
    EXPECT_EQ(shown, std::vector<std::string>{"bad %s"});
    EXPECT_EQ(errors, std::vector<std::wstring>{L"100% 失敗"});
    const auto lines = log.snapshot();
    // Two boxes but one line: only the exception box is logged.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].source, "Dialog::showException");
    EXPECT_EQ(lines[0].message, "show exception dialog.\nbad %s");
}

// Records what reaches the main window.
class RecordingChannel final {
public:
    RecordingChannel()
    {
        // The hook keeps a pointer to this object, so the object must stay where it is for as long
        // as the hook is in place.
        hooks_->postCommand = [this](Event::EventCommandType type, std::intptr_t value,
                                     std::unique_ptr<Event::CommandPayload> payload) {
            return post(static_cast<int>(type), value, std::move(payload));
        };
        hooks_->sendCommand = [](Event::EventCommandType, std::intptr_t, Event::CommandPayload*) { return false; };
    }
    bool post(int type, std::intptr_t value, std::unique_ptr<Event::CommandPayload> payload)
    {
        // Posts arrive from the worker thread. The tests read the vectors without the lock, which
        // is sound only after waitIdle.
        std::lock_guard lock(mutex);
        posts.push_back({type, value});
        // Takes over the payload, so a test can still look into it after the task that posted it
        // has ended.
        payloads.push_back(std::move(payload));
        return true;
    }
    std::mutex mutex;
    std::vector<std::pair<int, std::intptr_t>> posts;
    std::vector<std::unique_ptr<Event::CommandPayload>> payloads;

private:
    // Declared last, so it is built after the mutex and vectors that the hook uses and destroyed
    // before them.
    System::ScopedHooks<System::CoreHooks> hooks_{System::coreHooks()};
};

TEST_F(EventServiceTest, QueuedHistogramRequestGivesWayToTheNext)
{
    RecordingChannel channel;
    std::promise<void> release;
    std::promise<void> started;
    // Keeps the worker busy so that the two requests below have to queue. Waiting for started
    // makes sure this task is already running and not just queued itself.
    service.getWorker().postTask([&] {
        started.set_value();
        release.get_future().wait();
    });
    started.get_future().wait();
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    service.postEventTask(Event::EventCommandType::HistogramUpdated, [&] { ++first; });
    // Has the same type as the request still in the queue and takes its place. The first task
    // never runs, and only one command is posted, with 14 as the number of HistogramUpdated.
    service.postEventTask(Event::EventCommandType::HistogramUpdated, [&] { ++second; });
    release.set_value();
    service.getWorker().waitIdle();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    ASSERT_EQ(channel.posts.size(), 1u);
    EXPECT_EQ(channel.posts[0], (std::pair<int, std::intptr_t>{14, 0}));
}

TEST_F(EventServiceTest, ThrowingEventTaskPostsOnlyTheFailure)
{
    RecordingChannel channel;
    // The failure is posted as type 7, the one that rethrows its text on the receiving side, and
    // the 14 that would announce a finished histogram must not follow.
    service.postEventTask(Event::EventCommandType::HistogramUpdated, [] { throw std::runtime_error("no bitmap"); });
    service.getWorker().waitIdle();
    ASSERT_EQ(channel.posts.size(), 1u);
    EXPECT_EQ(channel.posts[0].first, 7);
    const auto* text = dynamic_cast<const Event::Payload<std::string>*>(channel.payloads[0].get());
    ASSERT_NE(text, nullptr);
    // Searches for the text because the posted message may hold more than the exception's own
    // words.
    EXPECT_NE(text->value.find("no bitmap"), std::string::npos);
}

TEST_F(EventServiceTest, PostWithoutMainWindowIsDroppedAndSendDoesNotRun)
{
    // The dropped command frees its payload.
    struct Counted final : Event::CommandPayload {
        explicit Counted(int& freed) : freed(freed) {}
        ~Counted() override { ++freed; }
        int& freed;
    };
    int freed = 0;
    // No recording channel is set up here, so there is nobody to take the command. The payload was
    // moved in, so it must be freed exactly once although the post fails.
    EXPECT_FALSE(Event::postEventCommand(Event::EventCommandType::ShowError, 0, std::make_unique<Counted>(freed)));
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(Event::sendEventCommand(Event::EventCommandType::SetClipboardImage, 0));
}

}  // namespace
