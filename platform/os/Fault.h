#pragma once

#include <cstdint>

namespace Platform::Os {

// A processor fault caught by the guard: the signal number and the address of
// the faulting instruction.
struct Fault {
    std::uint32_t code = 0;
    void* address = nullptr;
};

// Runs function(context) with SIGSEGV, SIGBUS, SIGFPE and SIGILL caught on
// this thread: true when it returned, false with `fault` filled when it
// faulted (its frames are then abandoned, not unwound). The thread's
// alternate signal stack is set up at its first call. A fault outside any
// guard meets the previous disposition, as if no guard existed.
bool runGuarded(void (*function)(void*), void* context, Fault& fault);

// Installs the handlers of runGuarded now, adds SIGABRT, and has `handler`
// run inside the signal handler for each of those signals outside any guard,
// before the previous disposition takes over (so the process still ends by
// its signal). Only async-signal-safe work belongs in it. Null removes it.
void setUnguardedFaultHandler(void (*handler)(int signal));

// A write past the file-size limit (ulimit -f) then fails with EFBIG and takes
// the error path, instead of the signal ending the process mid-save.
void ignoreFileSizeLimitSignal();

}  // namespace Platform::Os
