#pragma once

#include <cstdint>

namespace Platform::Gpu {

// A bound on the bytes of the textures one thread makes while the gate is set:
// a script run holds one, so that the pictures its calls make count against its
// memory. Textures ended on the thread meanwhile give their bytes back.
class MemoryGate {
public:
    // False refuses the texture, which then fails with kOutOfMemory.
    virtual bool admit(std::uint64_t bytes) = 0;
    virtual void release(std::uint64_t bytes) = 0;

protected:
    ~MemoryGate() = default;
};

// Sets this thread's gate (null for none); returns the one it replaces.
MemoryGate* setThreadMemoryGate(MemoryGate* gate);
MemoryGate* threadMemoryGate();

}  // namespace Platform::Gpu
