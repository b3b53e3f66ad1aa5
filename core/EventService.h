#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/WorkerThread.h"

namespace Edit {
class Object;
}

namespace Event {

// One notice list: functions kept in subscription order, each with the owner
// key under which it leaves the list again. Interface thread only.
template <class... Args>
class ListenerList {
public:
    using Function = std::function<void(Args...)>;

    void subscribe(const void* owner, Function function) { entries_.push_back({owner, std::move(function)}); }

    void unsubscribe(const void* owner)
    {
        std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
    }

    // An empty function object raises the library's bad-function-call error.
    void call(Args... args) const
    {
        // A listener that subscribes or leaves while the list runs must not
        // invalidate the walk; run a copy.
        const auto entries = entries_;
        for (const auto& e : entries) {
            e.function(args...);
        }
    }

    std::size_t size() const { return entries_.size(); }
    const void* ownerAt(std::size_t index) const { return entries_[index].owner; }

private:
    struct Entry {
        const void* owner;
        Function function;
    };
    std::vector<Entry> entries_;
};

// The command message's type; a plain value and an optional payload travel beside it.
enum class EventCommandType : int {
    EditPreviewFrame = 0,
    EditPreviewAudio = 1,
    ScenePreviewFrame = 2,
    ScenePreviewAudio = 3,
    WaveformReady = 4,
    CallEditSection = 5,
    CallEditSectionParam = 6,
    RethrowException = 7,
    ShowException = 8,
    ShowError = 9,
    UpdateLayout = 10,
    SetClipboardImage = 11,
    OutputFileEnd = 12,
    ApplicationRestart = 13,
    HistogramUpdated = 14,
};

// What a command carries beyond a plain integer. A posted command owns its
// payload, freed with the command whether it runs or is dropped; a sent command
// borrows the sender's, which waits until the command has run.
class CommandPayload {
public:
    virtual ~CommandPayload() = default;
};

// A payload of one value: the text of an exception or an error, or a pointer
// to data that a waiting sender owns.
template <class T>
class Payload final : public CommandPayload {
public:
    explicit Payload(T v) : value(std::move(v)) {}
    T value;
};

// From any thread, through the main window's queue (the core's hooks). A command
// that is not taken is dropped with its payload.
bool postEventCommand(EventCommandType type, std::intptr_t value, std::unique_ptr<CommandPayload> payload = nullptr);
// Blocks until the interface thread has run the command; false when it could not run.
bool sendEventCommand(EventCommandType type, std::intptr_t value, CommandPayload* payload = nullptr);

class EventService {
    // Declared first so that it is destroyed after the lists.
    std::unique_ptr<Worker::WorkerThread> worker_;

public:
    EventService();
    ~EventService();
    EventService(const EventService&) = delete;
    EventService& operator=(const EventService&) = delete;

    // Removes every entry of the owner from all twenty-one lists.
    void removeListeners(const void* owner);
    void callHandlers(ListenerList<int, int>& list, int a, int b);
    // The dispatcher of command messages; interface thread only. The payload
    // stays the caller's. Commands whose work lies above the core go to the
    // core's hooks; without a hook they do nothing.
    void processEventCommandMessage(int type, std::intptr_t value, CommandPayload* payload = nullptr);

    // Runs the task on the event worker, then posts the command with value 0; a
    // request of the same command still queued gives way to this one.
    void postEventTask(EventCommandType type, std::function<void()> task);

    Worker::WorkerThread& getWorker() { return *worker_; }

    ListenerList<int> cursorFrameListeners;
    ListenerList<int, int> viewRangeListeners;
    ListenerList<int, int> selectRangeListeners;
    ListenerList<const std::shared_ptr<Edit::Object>&> focusObjectListeners;
    ListenerList<int> currentLayerListeners;
    ListenerList<int> selectedSectionListeners;
    ListenerList<int> sectionRefreshListeners;
    ListenerList<int> currentSceneListeners;
    ListenerList<bool> modifiedListeners;
    // The first argument is the render request's kind (1 edit preview ... 5 file output).
    ListenerList<int, int> frameRenderedListeners;
    ListenerList<int, int> audioRenderedListeners;
    ListenerList<> waveformReadyListeners;
    ListenerList<const std::shared_ptr<Edit::Object>&> objectChangedListeners;
    ListenerList<> layerChangedListeners;
    ListenerList<> selectionListeners;
    ListenerList<> bookmarkListeners;
    ListenerList<int, bool> playStateListeners;
    ListenerList<> startupListeners;
    ListenerList<> exitListeners;
    ListenerList<> projectLoadListeners;
    ListenerList<> projectSaveListeners;
};

// Access mixin of every subscriber: its own address is the owner key of its entries.
class EventInstance {
public:
    EventInstance();
    ~EventInstance();
    EventInstance(const EventInstance&) = delete;
    EventInstance& operator=(const EventInstance&) = delete;

    EventService* getEventService() const { return eventService_; }
    const void* getEventOwner() const { return this; }

private:
    EventService* eventService_;
};

}  // namespace Event
