#include "platform/os/Recovery.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/os/Fault.h"
#include "platform/os/PosixFile.h"

namespace Platform::Os {

namespace {

// Everything the signal handler reads: plain descriptors and flags, set up
// before the handler is installed and kept until after it is removed.
struct WatchState {
    int wakeRead = -1;
    int wakeWrite = -1;
    // Closed by the thread when the recovery is over, so every waiter sees the end.
    int doneRead = -1;
    int doneWrite = -1;
    int waitMs = 0;
    std::atomic<bool> active{false};
    std::atomic<bool> triggered{false};
    std::atomic<bool> stopping{false};
    std::atomic<pthread_t> thread{};
    int (*note)() = nullptr;
    std::atomic<int> noted{0};
    std::function<void(int)> recovery;
    std::thread worker;
};

// Never destroyed: a library that ends the process with exit() while the process is
// watched (the toolkit, when its display connection breaks) would otherwise destroy the
// running thread's handle, which aborts the process.
WatchState& state = *new WatchState;

void closeDescriptor(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

long long nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Inside the signal handler: only async-signal-safe calls.
void onUnguardedSignal(int)
{
    if (!state.active.load() || pthread_equal(pthread_self(), state.thread.load())) {
        return;  // a fault of the recovery itself cannot wait for the recovery
    }
    const int savedErrno = errno;
    if (!state.triggered.exchange(true)) {
        state.noted.store(state.note ? state.note() : 0);
        const char wake = 1;
        while (::write(state.wakeWrite, &wake, 1) < 0 && errno == EINTR) {
        }
    }
    const long long deadline = nowMs() + state.waitMs;
    for (;;) {
        const long long left = deadline - nowMs();
        if (left <= 0) {
            break;
        }
        pollfd done{state.doneRead, POLLIN, 0};
        const int ready = ::poll(&done, 1, static_cast<int>(left));
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            break;
        }
    }
    errno = savedErrno;
}

void runThread()
{
    // Named, so that a look from outside can tell that the process is watched.
    pthread_setname_np(pthread_self(), "RecoveryWatch");
    char wake = 0;
    while (::read(state.wakeRead, &wake, 1) < 0 && errno == EINTR) {
    }
    if (state.stopping.load()) {
        return;
    }
    // The process ends by its signal once the recovery is over; the files it
    // writes outlive it without a flush, which could take longer than the wait.
    setFlushOnFinish(false);
    try {
        state.recovery(state.noted.load());
    } catch (...) {
        // Nothing can report it any more; the process ends by its signal.
    }
    closeDescriptor(state.doneWrite);
}

sigset_t faultSignals()
{
    sigset_t faults;
    sigemptyset(&faults);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        sigaddset(&faults, signal);
    }
    return faults;
}

bool makePipe(int& readEnd, int& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    readEnd = fds[0];
    writeEnd = fds[1];
    return true;
}

}  // namespace

RecoveryWatch::RecoveryWatch(std::function<void(int note)> recovery, int (*note)(), int waitMs)
{
    if (state.worker.joinable()) {
        result_ = kFail;
        return;
    }
    if (!makePipe(state.wakeRead, state.wakeWrite) || !makePipe(state.doneRead, state.doneWrite)) {
        result_ = hresultFromErrno(errno);
        closeDescriptor(state.wakeRead);
        closeDescriptor(state.wakeWrite);
        return;
    }
    state.waitMs = waitMs;
    state.recovery = std::move(recovery);
    state.note = note;
    state.noted = 0;
    state.triggered = false;
    state.stopping = false;
    // The thread is born with the fault signals blocked, so that signals the process
    // receives go to other threads from its first instruction on; a fault of its own
    // then ends the process at once, since nothing is left to save it.
    const sigset_t faults = faultSignals();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &faults, &previous);
    try {
        state.worker = std::thread(runThread);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    } catch (const std::system_error& e) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        result_ = hresultFromErrno(e.code().value());
        closeDescriptor(state.wakeRead);
        closeDescriptor(state.wakeWrite);
        closeDescriptor(state.doneRead);
        closeDescriptor(state.doneWrite);
        return;
    }
    state.thread = state.worker.native_handle();
    state.active = true;
    setUnguardedFaultHandler(onUnguardedSignal);
}

RecoveryWatch::~RecoveryWatch()
{
    if (result_ != kOk) {
        return;
    }
    state.active = false;
    setUnguardedFaultHandler(nullptr);
    state.stopping = true;
    const char wake = 0;
    while (::write(state.wakeWrite, &wake, 1) < 0 && errno == EINTR) {
    }
    state.worker.join();
    state.recovery = nullptr;
    state.note = nullptr;
    state.thread = pthread_t{};
    closeDescriptor(state.wakeRead);
    closeDescriptor(state.wakeWrite);
    closeDescriptor(state.doneRead);
    closeDescriptor(state.doneWrite);
}

}  // namespace Platform::Os
