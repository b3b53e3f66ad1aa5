/*
 * Carries commands from other threads to the interface thread through a locked deque and an event
 * descriptor whose wait handle runs the dispatcher. A post leaves its item and goes on. A send
 * from another thread queues pointers to two flags on its own stack and sleeps until the
 * dispatcher or close sets them. Closing is final: it empties the queue and turns later commands
 * away.
 */
#include "platform/ui/CommandChannel.h"

#include <stdexcept>

#include "platform/os/Descriptor.h"
#include "platform/ui/WaitHandles.h"

namespace Platform::Ui {

CommandChannel::CommandChannel(Dispatch dispatch, Discard discard)
    : dispatch_(std::move(dispatch)),
      discard_(std::move(discard)),
      interfaceThread_(std::this_thread::get_id()),
      fd_(Platform::Os::createEventDescriptor())
{
    if (fd_ < 0) {
        throw std::runtime_error("eventfd() failed.");
    }
    addWaitHandle(fd_, true, [this] { dispatchQueued(); });
}

CommandChannel::~CommandChannel()
{
    close();
    removeWaitHandle(fd_);
    Platform::Os::closeDescriptor(fd_);
}

bool CommandChannel::post(int type, std::intptr_t value, std::shared_ptr<void> payload)
{
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        items_.push_back({type, value, std::move(payload), nullptr, nullptr, nullptr});
    }
    Platform::Os::addToDescriptor(fd_, 1);
    return true;
}

bool CommandChannel::send(int type, std::intptr_t value, void* payload)
{
    // Waiting here would block the very thread that empties the queue, so the command runs
    // directly, ahead of anything already queued. The lock is dropped first, so the handler may
    // itself post or send.
    if (std::this_thread::get_id() == interfaceThread_) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) {
                return false;
            }
        }
        dispatch_(type, value, payload);
        return true;
    }
    bool done = false;
    bool ran = false;
    std::unique_lock lock(mutex_);
    if (closed_) {
        return false;
    }
    items_.push_back({type, value, nullptr, payload, &done, &ran});
    Platform::Os::addToDescriptor(fd_, 1);
    finished_.wait(lock, [&done] { return done; });
    return ran;
}

void CommandChannel::close()
{
    std::deque<Item> left;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        left.swap(items_);
        // A waiting sender cannot return before this lock is released, so its stack flags are
        // still alive here. Its ran flag stays false, and send returns false.
        for (auto& item : left) {
            if (item.done) {
                *item.done = true;
            }
        }
        finished_.notify_all();
    }
    // From here on done is only tested for null, since the sender's flag may be gone.
    for (const auto& item : left) {
        if (!item.done && discard_) {
            discard_(item.type, item.value);
        }
    }
}

void CommandChannel::dispatchQueued()
{
    for (;;) {
        Item item{};
        {
            std::lock_guard lock(mutex_);
            if (items_.empty()) {
                return;
            }
            item = std::move(items_.front());
            items_.pop_front();
        }
        // A sender is released even when its command throws.
        struct Release {
            CommandChannel& channel;
            Item& item;
            bool ran = false;
            ~Release()
            {
                if (!item.done) {
                    return;
                }
                std::lock_guard lock(channel.mutex_);
                *item.ran = ran;
                *item.done = true;
                channel.finished_.notify_all();
            }
        } release{*this, item};
        // Runs unlocked, so a handler can post more, which this loop then picks up. If it throws,
        // ran stays false.
        dispatch_(item.type, item.value, item.owned ? item.owned.get() : item.borrowed);
        release.ran = true;
    }
}

}  // namespace Platform::Ui
