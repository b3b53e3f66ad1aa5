#pragma once

#include <cstdint>
#include <memory>

namespace Platform::Gpu {

class Device;
class GlCore;

// Holds the one GPU context: on the outermost entry of a thread it takes the
// context's lock and makes it current; the outermost exit releases both.
// Nothing that waits for another thread may run inside a scope.
class ContextScope {
public:
    explicit ContextScope(const Device& device);
    explicit ContextScope(const std::shared_ptr<GlCore>& core);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

    // Whether the calling thread has the context current (tests check its release).
    static bool contextCurrentOnThisThread();
    // Times making the context current or releasing it failed in this process.
    static std::uint32_t failedSwitches();

private:
    GlCore* core_;
};

}  // namespace Platform::Gpu
