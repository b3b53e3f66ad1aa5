/*
 * Holds the process-wide packet counter and decode hook, both atomic so threads may share them.
 */
#include "CodecSeam.h"

#include <atomic>

#include "CodecSeamInternal.h"

namespace Platform::Codec {

namespace {
std::atomic<std::uint64_t> packets{0};
std::atomic<void (*)()> beforeDecode{nullptr};
}  // namespace

std::uint64_t videoPacketsDecoded()
{
    return packets.load();
}

void resetVideoPacketsDecoded()
{
    packets.store(0);
}

void setBeforeDecodeHook(void (*hook)())
{
    beforeDecode.store(hook);
}

void countVideoPacket()
{
    packets.fetch_add(1);
}

void runBeforeDecodeHook()
{
    // Loaded once, so clearing the hook meanwhile cannot turn the call null.
    if (auto* hook = beforeDecode.load()) {
        hook();
    }
}

}  // namespace Platform::Codec
