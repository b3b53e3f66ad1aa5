#include "core/EventService.h"

#include <shared_mutex>
#include <stdexcept>
#include <string>

#include "core/Log.h"
#include "core/Singleton.h"

namespace Event {

namespace {

std::shared_mutex channelMutex;
EventCommandChannel* currentChannel = nullptr;

constexpr std::int32_t kTaskQueueLimit = 16;

}  // namespace

void setEventCommandChannel(EventCommandChannel* channel)
{
    std::unique_lock lock(channelMutex);
    currentChannel = channel;
}

bool postEventCommand(EventCommandType type, std::intptr_t value)
{
    const int command = static_cast<int>(type);
    bool taken = false;
    {
        std::shared_lock lock(channelMutex);
        if (currentChannel) {
            taken = currentChannel->post(command, value);
        }
    }
    if (!taken) {
        discardEventCommand(command, value);
    }
    return taken;
}

bool sendEventCommand(EventCommandType type, std::intptr_t value)
{
    std::shared_lock lock(channelMutex);
    return currentChannel && currentChannel->send(static_cast<int>(type), value);
}

void discardEventCommand(int type, std::intptr_t value)
{
    switch (static_cast<EventCommandType>(type)) {
    case EventCommandType::RethrowException:
    case EventCommandType::ShowException:
        delete reinterpret_cast<std::exception*>(value);
        break;
    case EventCommandType::ShowError:
        delete reinterpret_cast<std::wstring*>(value);
        break;
    default:
        break;
    }
}

EventService::EventService() : worker_(std::make_unique<Worker::WorkerThread>("EventTaskWorker"))
{
    worker_->slots.setMax(kTaskQueueLimit);
}

EventService::~EventService()
{
    worker_->stop();
}

void EventService::removeListeners(const void* owner)
{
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

void EventService::setCommandHandler(EventCommandType type, CommandHandler handler)
{
    handlers_[static_cast<std::size_t>(type)] = std::move(handler);
}

void EventService::postEventTask(EventCommandType type, std::function<void()> task)
{
    const auto key = static_cast<std::int32_t>(type);
    worker_->cancelTasks(key);
    worker_->addTask(key, [type, task = std::move(task)] {
        task();
        postEventCommand(type, 0);
    });
}

void EventService::processEventCommandMessage(int type, std::intptr_t value)
{
    if (type < 0 || type > static_cast<int>(EventCommandType::HistogramUpdated)) {
        System::Log::warn("Event::EventService::processEventCommandMessage", "unknown EventCommandType.");
        return;
    }
    const auto& handler = handlers_[static_cast<std::size_t>(type)];
    switch (static_cast<EventCommandType>(type)) {
    case EventCommandType::EditPreviewFrame:
        frameRenderedListeners.call(1, static_cast<int>(value));
        break;
    case EventCommandType::EditPreviewAudio:
        audioRenderedListeners.call(1, static_cast<int>(value));
        break;
    case EventCommandType::ScenePreviewFrame:
        frameRenderedListeners.call(2, static_cast<int>(value));
        break;
    case EventCommandType::ScenePreviewAudio:
        audioRenderedListeners.call(2, static_cast<int>(value));
        break;
    case EventCommandType::WaveformReady:
        waveformReadyListeners.call();
        break;
    case EventCommandType::RethrowException: {
        auto* heap = reinterpret_cast<std::exception*>(value);
        const std::runtime_error copy(heap->what());
        delete heap;
        throw copy;
    }
    case EventCommandType::ShowException: {
        auto* heap = reinterpret_cast<std::exception*>(value);
        const std::string text = heap->what();
        delete heap;
        System::Log::error("Dialog::showException", "show exception dialog.\n%s", text.c_str());
        if (handler) {
            handler(reinterpret_cast<std::intptr_t>(&text));
        }
        break;
    }
    case EventCommandType::ShowError: {
        const std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(value));
        if (handler) {
            handler(value);
        }
        break;
    }
    default:
        if (handler) {
            handler(value);
        }
        break;
    }
}

EventInstance::EventInstance() : eventService_(System::Singleton<EventService>::getInstance()) {}

EventInstance::~EventInstance()
{
    if (eventService_) {
        eventService_->removeListeners(this);
    }
}

}  // namespace Event
