#include "platform/os/Termination.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/os/Descriptor.h"

namespace Platform::Os {

namespace {

// What the handler reads: set before it is installed, kept until after it is removed.
int terminationEvent = -1;
struct sigaction actionBeforeRequest {};

// Inside the signal handler: only async-signal-safe calls.
void onTerminate(int)
{
    const int savedErrno = errno;
    const std::uint64_t one = 1;
    while (::write(terminationEvent, &one, sizeof one) < 0 && errno == EINTR) {
    }
    errno = savedErrno;
}

}  // namespace

TerminationRequest::TerminationRequest()
{
    if (terminationEvent >= 0) {
        result_ = kFail;
        return;
    }
    terminationEvent = createEventDescriptor();
    if (terminationEvent < 0) {
        result_ = hresultFromErrno(errno);
        return;
    }
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // The handler runs once; the next TERM finds the default action again.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    if (sigaction(SIGTERM, &action, &actionBeforeRequest) != 0) {
        result_ = hresultFromErrno(errno);
        closeDescriptor(terminationEvent);
        terminationEvent = -1;
    }
}

TerminationRequest::~TerminationRequest()
{
    if (result_ != kOk) {
        return;
    }
    sigaction(SIGTERM, &actionBeforeRequest, nullptr);
    closeDescriptor(terminationEvent);
    terminationEvent = -1;
}

int TerminationRequest::descriptor() const
{
    return result_ == kOk ? terminationEvent : -1;
}

}  // namespace Platform::Os
