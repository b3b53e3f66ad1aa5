#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Event {

// One notice list: functions kept in subscription order, each with the owner
// key under which it leaves the list again.
template <class... Args>
class ListenerList {
public:
    using Function = std::function<void(Args...)>;

    void subscribe(const void* owner, Function function) { entries_.push_back({owner, std::move(function)}); }

    void unsubscribe(const void* owner)
    {
        std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
    }

    void call(Args... args) const
    {
        // A listener may subscribe or leave while the list runs; run a copy.
        const auto entries = entries_;
        for (const auto& e : entries) {
            e.function(args...);
        }
    }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        const void* owner;
        Function function;
    };
    std::vector<Entry> entries_;
};

// Stand-in: holds only the start-up and exit lists that start-up fires; the
// other notice lists and the worker thread are not built yet.
class EventService {
public:
    EventService();
    ~EventService();
    EventService(const EventService&) = delete;
    EventService& operator=(const EventService&) = delete;

    ListenerList<> startupListeners;
    ListenerList<> exitListeners;
};

}  // namespace Event
