/*
 * Carries commands to the interface thread and spreads notices to subscribers. The free functions
 * hand commands to the core's hooks; processEventCommandMessage is the receiving end, which turns
 * preview and waveform commands into listener calls and passes the others, except
 * RethrowException, to the runCommand hook. postEventTask joins both sides: work runs on the
 * worker, then its command is posted. EventInstance removes its own entries when it ends.
 */
#include "core/EventService.h"

#include <stdexcept>
#include <string>

#include "core/CoreHooks.h"
#include "core/Log.h"
#include "core/Singleton.h"

namespace Event {

namespace {

constexpr std::int32_t kTaskQueueLimit = 16;

}  // namespace

bool postEventCommand(EventCommandType type, std::intptr_t value, std::unique_ptr<CommandPayload> payload)
{
    const auto& post = System::coreHooks().postCommand;
    // An unset hook tests false, so the caller gets false instead of a bad-function-call error.
    return post && post(type, value, std::move(payload));
}

bool sendEventCommand(EventCommandType type, std::intptr_t value, CommandPayload* payload)
{
    const auto& send = System::coreHooks().sendCommand;
    return send && send(type, value, payload);
}

EventService::EventService() : worker_(std::make_unique<Worker::WorkerThread>("EventTaskWorker"))
{
    worker_->slots.setMax(kTaskQueueLimit);
}

EventService::~EventService()
{
    // Stopped while the listener lists still exist; members are destroyed only after this body.
    worker_->stop();
}

void EventService::removeListeners(const void* owner)
{
    // A new list must be added here too, or it would keep calling functions of an owner that is
    // gone.
    cursorFrameListeners.unsubscribe(owner);
    viewRangeListeners.unsubscribe(owner);
    selectRangeListeners.unsubscribe(owner);
    focusObjectListeners.unsubscribe(owner);
    currentLayerListeners.unsubscribe(owner);
    selectedSectionListeners.unsubscribe(owner);
    sectionRefreshListeners.unsubscribe(owner);
    currentSceneListeners.unsubscribe(owner);
    modifiedListeners.unsubscribe(owner);
    frameRenderedListeners.unsubscribe(owner);
    audioRenderedListeners.unsubscribe(owner);
    waveformReadyListeners.unsubscribe(owner);
    objectChangedListeners.unsubscribe(owner);
    layerChangedListeners.unsubscribe(owner);
    selectionListeners.unsubscribe(owner);
    bookmarkListeners.unsubscribe(owner);
    playStateListeners.unsubscribe(owner);
    startupListeners.unsubscribe(owner);
    exitListeners.unsubscribe(owner);
    projectLoadListeners.unsubscribe(owner);
    projectSaveListeners.unsubscribe(owner);
}

void EventService::callHandlers(ListenerList<int, int>& list, int a, int b)
{
    list.call(a, b);
}

void EventService::postEventTask(EventCommandType type, std::function<void()> task)
{
    const auto key = static_cast<std::int32_t>(type);
    // Cancelling comes first: done after the add, it would hit the new task too, as both use the
    // command's number as key.
    worker_->cancelTasks(key);
    worker_->addTask(key, [type, task = std::move(task)] {
        // If the task throws, the command is not posted.
        task();
        postEventCommand(type, 0);
    });
}

void EventService::processEventCommandMessage(int type, std::intptr_t value, CommandPayload* payload)
{
    // The upper bound is the last enumerator, so one added after it must move this check or its
    // messages are refused.
    if (type < 0 || type > static_cast<int>(EventCommandType::HistogramUpdated)) {
        System::Log::warn("Event::EventService::processEventCommandMessage", "unknown EventCommandType.");
        return;
    }
    const auto command = static_cast<EventCommandType>(type);
    switch (command) {
    case EventCommandType::EditPreviewFrame:
        frameRenderedListeners.call(1, static_cast<int>(value));
        return;
    case EventCommandType::EditPreviewAudio:
        audioRenderedListeners.call(1, static_cast<int>(value));
        return;
    case EventCommandType::ScenePreviewFrame:
        frameRenderedListeners.call(2, static_cast<int>(value));
        return;
    case EventCommandType::ScenePreviewAudio:
        audioRenderedListeners.call(2, static_cast<int>(value));
        return;
    case EventCommandType::WaveformReady:
        waveformReadyListeners.call();
        return;
    case EventCommandType::RethrowException: {
        // A null or differently typed payload gives a null pointer here, hence an empty message.
        const auto* text = dynamic_cast<const Payload<std::string>*>(payload);
        throw std::runtime_error(text ? text->value : std::string());
    }
    case EventCommandType::ShowException:
        if (const auto* text = dynamic_cast<const Payload<std::string>*>(payload)) {
            System::Log::error("Dialog::showException", "show exception dialog.\n%s", text->value.c_str());
        }
        // Unlike the cases that return, this one goes on to the hook after logging.
        break;
    default:
        break;
    }
    if (const auto& run = System::coreHooks().runCommand) {
        run(command, value, payload);
    }
}

EventInstance::EventInstance() : eventService_(System::Singleton<EventService>::getInstance()) {}

EventInstance::~EventInstance()
{
    // The key is this base's own address, which can differ from the derived object's; subscribing
    // with getEventOwner() makes the entries match.
    if (eventService_) {
        eventService_->removeListeners(this);
    }
}

}  // namespace Event
