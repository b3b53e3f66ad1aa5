#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Plugin {

// The one lock every script run holds: recursive, with its owner and level
// count visible, so that a run that waits for other threads (obj.getaudio) can
// give up every level and take them back afterwards.
class ScriptLock {
public:
    void lock();
    void unlock();
    bool heldByThisThread() const;
    // The levels the calling thread holds; 0 when it is not the owner.
    std::int32_t levels() const;
    // Gives up every level the calling thread holds and returns their count.
    std::int32_t releaseAll();
    // Takes the lock back at the given number of levels.
    void reacquire(std::int32_t count);

private:
    mutable std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    std::int32_t count = 0;
};

}  // namespace Plugin
