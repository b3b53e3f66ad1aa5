/*
 * Formats log lines and passes them to one process-wide handler that can be exchanged while other
 * threads log. A front end first asks whether anything listens, then builds narrow text and calls
 * the slot, which holds a shared lock for as long as the handler runs. Assigning takes the same
 * lock exclusively, so it waits for running calls to end. A per-thread depth count marks a thread
 * already inside the handler, whose further lines skip the lock.
 */
#include "core/Log.h"

#include <atomic>
#include <cstdarg>
#include <string>

#include "core/Text.h"
#include "platform/os/RwLock.h"

namespace System::Log {

// The levels are what sinks compare with their thresholds: SCRIPT and PLUGIN share INFO's 2, so
// these three can be told apart by address but not by level.
const Type VERBOSE{"VERBOSE", 1, 0x808080};
const Type INFO{"INFO", 2, 0x000000};
const Type SCRIPT{"SCRIPT", 2, 0x0000C0};
const Type PLUGIN{"PLUGIN", 2, 0x008000};
const Type WARN{"WARN", 3, 0xC08000};
const Type ERROR{"ERROR", 4, 0xC00000};

HandlerSlot handler;

void discardLine(const Type*, const char*, const char*) {}

namespace {

// The slot's state lives here, built on first use and never destroyed, so a
// line logged while static objects are made or destroyed finds it ready.
struct SlotState {
    // Writers go first: threads that log all the time cannot hold a swap off.
    Platform::Os::RwLock lock;
    // Empty stands for discarding: an assigned discardLine is not stored here, so calls test for
    // empty first.
    Handler current;
    std::atomic<bool> listening{false};
};

SlotState& state()
{
    static SlotState* const instance = new SlotState;
    return *instance;
}

// Set while this thread runs the handler, which may log again: the shared
// lock it holds already keeps the handler in place.
thread_local int callDepth = 0;

// An empty handler or a plain pointer to discardLine counts as discarding. target() matches the
// stored type exactly, so a lambda that merely calls discardLine counts as a listener.
bool isDiscard(const Handler& candidate)
{
    using Function = void (*)(const Type*, const char*, const char*);
    const Function* target = candidate.target<Function>();
    return !candidate || (target != nullptr && *target == &discardLine);
}

}  // namespace

// Must not run inside the handler: lock() would wait for the shared lock this very thread holds.
HandlerSlot& HandlerSlot::operator=(Handler next)
{
    SlotState& slot = state();
    const bool discard = isDiscard(next);
    Handler previous;
    slot.lock.lock();
    previous.swap(slot.current);
    if (!discard) {
        slot.current = std::move(next);
    }
    // Changed under the lock together with current but read without it: a line may pass the check
    // just before a swap, which is why call() tests current again.
    slot.listening.store(!discard, std::memory_order_release);
    slot.lock.unlock();
    // Destroyed outside the lock: what it holds may log as it goes.
    previous = nullptr;
    return *this;
}

HandlerSlot::operator Handler() const
{
    SlotState& slot = state();
    // Taking the shared lock a second time could hang: a waiting writer goes first, and it waits
    // for the share this thread already holds.
    if (callDepth > 0) {
        return slot.current ? slot.current : Handler(discardLine);
    }
    if (!slot.lock.lockShared()) {
        return discardLine;
    }
    Handler copy = slot.current ? slot.current : Handler(discardLine);
    slot.lock.unlockShared();
    return copy;
}

bool HandlerSlot::discarding() const
{
    return !state().listening.load(std::memory_order_acquire);
}

void HandlerSlot::call(const Type* type, const char* source, const char* message) const
{
    SlotState& slot = state();
    if (callDepth > 0) {
        if (slot.current) {
            slot.current(type, source, message);
        }
        return;
    }
    if (!slot.lock.lockShared()) {
        return;  // the system refused the lock; the line is lost
    }
    // Undoes the count and the lock even when the handler throws. It is built after lockShared has
    // succeeded, so it does not release a lock that was refused.
    struct Leave {
        SlotState& slot;
        ~Leave()
        {
            --callDepth;
            slot.lock.unlockShared();
        }
    } leave{slot};
    ++callDepth;
    if (slot.current) {
        slot.current(type, source, message);
    }
}

namespace {

// Formatting is skipped while nothing listens, so logging then allocates nothing.
bool discarding()
{
    return handler.discarding();
}

void line(const Type* type, const char* source, const char* format, va_list args)
{
    if (discarding()) {
        return;
    }
    // The text lives until call() returns, so a handler that keeps a line must copy it.
    const std::string message = vformatNarrow(format, args);
    handler.call(type, source, message.c_str());
}

void line(const Type* type, const char* source, const wchar_t* format, va_list args)
{
    if (discarding()) {
        return;
    }
    const std::string message = toNarrowAnsi(vformatWide(format, args));
    handler.call(type, source, message.c_str());
}

template <typename Char>
void scriptLine(const wchar_t* name, const Char* format, va_list args)
{
    if (discarding()) {
        return;
    }
    std::string source;
    toNarrowAnsi(source, name);
    line(&SCRIPT, source.c_str(), format, args);
}

}  // namespace

// Makes a narrow and a wide function per type, such as warn and warnW; the type of format picks
// the line() overload.
#define QV_NARROW_FRONT_END(function, type)                               \
    void function(const char* source, const char* format, ...)           \
    {                                                                     \
        va_list args;                                                     \
        va_start(args, format);                                           \
        line(&type, source, format, args);                                \
        va_end(args);                                                     \
    }                                                                     \
    void function##W(const char* source, const wchar_t* format, ...)     \
    {                                                                     \
        va_list args;                                                     \
        va_start(args, format);                                           \
        line(&type, source, format, args);                                \
        va_end(args);                                                     \
    }

QV_NARROW_FRONT_END(verbose, VERBOSE)
QV_NARROW_FRONT_END(info, INFO)
QV_NARROW_FRONT_END(warn, WARN)
QV_NARROW_FRONT_END(error, ERROR)

#undef QV_NARROW_FRONT_END

void script(const wchar_t* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    scriptLine(name, format, args);
    va_end(args);
}

void scriptW(const wchar_t* name, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    scriptLine(name, format, args);
    va_end(args);
}

// The message is taken as finished text, so a percent sign in it stays as it is.
void write(const Type* type, const wchar_t* source, const wchar_t* message)
{
    if (discarding()) {
        return;
    }
    std::string narrowSource;
    std::string narrowMessage;
    toNarrowAnsi(narrowSource, source);
    toNarrowAnsi(narrowMessage, message);
    handler.call(type, narrowSource.c_str(), narrowMessage.c_str());
}

}  // namespace System::Log
