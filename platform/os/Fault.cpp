#include "platform/os/Fault.h"

#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <mutex>

namespace Platform::Os {

namespace {

// The processor faults a guard catches, then SIGABRT, which only the
// unguarded handler watches.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr std::size_t kFaultCount = kSignalCount - 1;

struct sigaction previousActions[kSignalCount];
std::once_flag handlersInstalled;
std::once_flag abortInstalled;
std::atomic<void (*)(int)> unguardedHandler{nullptr};

struct Guard {
    sigjmp_buf jump;
    Fault* fault;
};

// Read by the signal handler: initial-exec TLS needs no allocation there.
__attribute__((tls_model("initial-exec"))) thread_local Guard* activeGuard = nullptr;

// The thread's alternate stack, so that a fault from a stack overflow can still be handled.
class AlternateStack {
public:
    void ensure()
    {
        if (memory_ != nullptr) {
            return;
        }
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
            return;  // the thread has one already
        }
        size_ = std::max<std::size_t>(static_cast<std::size_t>(SIGSTKSZ), 64 * 1024);
        void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            return;
        }
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = size_;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(memory, size_);
            return;
        }
        memory_ = memory;
    }

    ~AlternateStack()
    {
        if (memory_ == nullptr) {
            return;
        }
        stack_t stack{};
        stack.ss_flags = SS_DISABLE;
        sigaltstack(&stack, nullptr);
        munmap(memory_, size_);
    }

private:
    void* memory_ = nullptr;
    std::size_t size_ = 0;
};

thread_local AlternateStack alternateStack;

void* instructionAddress(const siginfo_t* info, void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void*>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return info->si_addr;
#endif
}

void onFault(int signal, siginfo_t* info, void* context)
{
    Guard* guard = activeGuard;
    // Only the processor's own faults belong to the guarded code; a signal
    // another process sent is no fault of it.
    if (guard != nullptr && signal != SIGABRT && info->si_code > 0) {
        guard->fault->code = static_cast<std::uint32_t>(signal);
        guard->fault->address = instructionAddress(info, context);
        siglongjmp(guard->jump, 1);
    }
    if (auto* handler = unguardedHandler.load()) {
        handler(signal);
    }
    std::size_t i = 0;
    while (i < kSignalCount && kSignals[i] != signal) {
        ++i;
    }
    const struct sigaction& previous = previousActions[i];
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        if ((previous.sa_flags & SA_SIGINFO) != 0) {
            previous.sa_sigaction(signal, info, context);
        } else {
            previous.sa_handler(signal);
        }
        return;
    }
    // The previous disposition takes over: a fault happens again on return,
    // a signal sent by a process is raised again.
    sigaction(signal, &previous, nullptr);
    if (info->si_code <= 0) {
        raise(signal);
    }
}

void installHandler(std::size_t i)
{
    struct sigaction action{};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(kSignals[i], &action, &previousActions[i]);
}

void installHandlers()
{
    for (std::size_t i = 0; i < kFaultCount; ++i) {
        installHandler(i);
    }
}

// Kept apart from the jump point: the restore runs when the function returns or throws.
void callInside(Guard* guard, Guard* previous, void (*function)(void*), void* context)
{
    struct Restore {
        Guard* previous;
        ~Restore() { activeGuard = previous; }
    } restore{previous};
    activeGuard = guard;
    function(context);
}

}  // namespace

bool runGuarded(void (*function)(void*), void* context, Fault& fault)
{
    std::call_once(handlersInstalled, installHandlers);
    alternateStack.ensure();
    Guard guard;
    guard.fault = &fault;
    Guard* const previous = activeGuard;
    // The mask is not saved: that is a system call on every guarded call. The only
    // change a caught fault leaves is its own signal, blocked while its handler ran.
    if (sigsetjmp(guard.jump, 0) != 0) {
        activeGuard = previous;
        sigset_t caught;
        sigemptyset(&caught);
        sigaddset(&caught, static_cast<int>(fault.code));
        pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
        return false;
    }
    callInside(&guard, previous, function, context);
    return true;
}

void setUnguardedFaultHandler(void (*handler)(int signal))
{
    std::call_once(handlersInstalled, installHandlers);
    std::call_once(abortInstalled, [] { installHandler(kFaultCount); });
    alternateStack.ensure();
    unguardedHandler.store(handler);
}

void ignoreFileSizeLimitSignal()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace Platform::Os
