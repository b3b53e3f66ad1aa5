/*
 * Implements a re-entrant lock that a thread can give up whole and later take back at the same
 * depth. The owner and the count are guarded by a mutex, and a count of 0 means free. releaseAll
 * returns the depth it dropped, and reacquire takes that number to restore it.
 */
#include "script/ScriptLock.h"

#include <stdexcept>

namespace Plugin {

void ScriptLock::lock()
{
    reacquire(1);
}

void ScriptLock::unlock()
{
    std::lock_guard guard(mutex);
    if (owner != std::this_thread::get_id() || count == 0) {
        throw std::logic_error("script lock released by a thread that does not hold it");
    }
    if (--count == 0) {
        owner = {};
        released.notify_one();
    }
}

bool ScriptLock::heldByThisThread() const
{
    std::lock_guard guard(mutex);
    return count > 0 && owner == std::this_thread::get_id();
}

std::int32_t ScriptLock::levels() const
{
    std::lock_guard guard(mutex);
    return owner == std::this_thread::get_id() ? count : 0;
}

std::int32_t ScriptLock::releaseAll()
{
    std::lock_guard guard(mutex);
    if (owner != std::this_thread::get_id()) {
        return 0;
    }
    const std::int32_t held = count;
    count = 0;
    owner = {};
    released.notify_one();
    return held;
}

void ScriptLock::reacquire(std::int32_t levels)
{
    // A thread that held nothing got 0 from releaseAll, and handing it back takes no lock.
    if (levels <= 0) {
        return;
    }
    const auto self = std::this_thread::get_id();
    std::unique_lock guard(mutex);
    if (count > 0 && owner == self) {
        count += levels;
        return;
    }
    released.wait(guard, [this] { return count == 0; });
    owner = self;
    count = levels;
}

}  // namespace Plugin
