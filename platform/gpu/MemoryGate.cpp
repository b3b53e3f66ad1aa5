/*
 * Keeps one gate pointer per thread, null until set, so threads need no lock to swap or read it.
 */
#include "platform/gpu/MemoryGate.h"

namespace Platform::Gpu {

namespace {

thread_local MemoryGate* threadGate = nullptr;

}  // namespace

MemoryGate* setThreadMemoryGate(MemoryGate* next)
{
    MemoryGate* previous = threadGate;
    threadGate = next;
    return previous;
}

MemoryGate* threadMemoryGate()
{
    return threadGate;
}

}  // namespace Platform::Gpu
