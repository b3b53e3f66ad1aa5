#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform::Ui {

// The main window's command queue: (type, value, payload) triples that any thread
// posts or sends and the interface thread dispatches in order. Built on the
// interface thread. A posted payload belongs to the queue and is freed after its
// command ran or was discarded; a sent one stays the waiting sender's. The queue
// does not know the payload's type: its owner's deleter does.
class CommandChannel {
public:
    using Dispatch = std::function<void(int type, std::intptr_t value, void* payload)>;
    // Told of every posted command that will never be dispatched, before its payload is freed.
    using Discard = std::function<void(int type, std::intptr_t value)>;

    CommandChannel(Dispatch dispatch, Discard discard);
    ~CommandChannel();
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    // Appends and returns; false once the channel is closed.
    bool post(int type, std::intptr_t value, std::shared_ptr<void> payload = nullptr);
    // On the interface thread runs at once; elsewhere appends and waits until it
    // has run. False when it did not run because the channel is closed.
    bool send(int type, std::intptr_t value, void* payload = nullptr);
    // After the loop: blocked senders return, queued posts are discarded, and
    // later commands are refused.
    void close();

private:
    struct Item {
        int type;
        std::intptr_t value;
        std::shared_ptr<void> owned;
        void* borrowed;
        bool* done;  // null for a post
        bool* ran;
    };

    void dispatchQueued();

    Dispatch dispatch_;
    Discard discard_;
    std::thread::id interfaceThread_;
    int fd_;
    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<Item> items_;
    bool closed_ = false;
};

}  // namespace Platform::Ui
