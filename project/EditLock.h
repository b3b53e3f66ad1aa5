#pragma once

#include <cstdint>

#include "platform/os/RwLock.h"

namespace Edit {

// The lock that guards the whole open project: edits take it exclusively,
// readers shared. It is not re-entrant; the per-thread section count tells an
// entry point reachable from inside and outside a section whether its thread
// already holds it.
class EditLock {
public:
    EditLock() = default;
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

    // Each blocks until it gets the lock; a failure (a thread asking again) raises.
    void lock();
    void unlock();
    void lockShared();
    void unlockShared();
    // A shared hold tried for at most `milliseconds`; false when it did not come.
    bool lockSharedWithin(int milliseconds);

    // The sections the calling thread holds; 0 when it holds the lock in no mode.
    static std::int32_t& threadSectionCount();

    // How the calling thread holds an edit lock. Async-signal-safe, so that a
    // fault handler can tell whether its thread stopped in the middle of an edit.
    enum class Hold : int { None = 0, Shared = 1, Exclusive = 2 };
    static Hold threadHold();

    // Told of every acquisition and release, on the calling thread; tests use it
    // to check that each holder releases what it took.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void acquired(const EditLock& lock, bool shared) = 0;
        virtual void released(const EditLock& lock, bool shared) = 0;
    };
    // Null removes it.
    static void setObserver(Observer* observer);

private:
    Platform::Os::RwLock lock_;
};

}  // namespace Edit
