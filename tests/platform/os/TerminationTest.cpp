#include "platform/os/Termination.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "ChildProcess.h"
#include "platform/os/Descriptor.h"

namespace {

using Platform::Os::TerminationRequest;

// In a child, since the second TERM ends it: the first only makes the request's descriptor
// readable, one request exists at a time, and the action comes back with the request's end.
TEST(TerminationRequestTest, TheFirstTermIsAskedTheSecondEndsTheProcess)
{
    const int status = TestSupport::runChild([] {
        TerminationRequest request;
        if (request.result() != Platform::Os::kOk || request.descriptor() < 0) {
            return 1;
        }
        if (TerminationRequest().result() == Platform::Os::kOk) {
            return 2;
        }
        if (Platform::Os::waitReadable(request.descriptor(), 0) != 0) {
            return 3;
        }
        raise(SIGTERM);
        if (Platform::Os::waitReadable(request.descriptor(), 10000) != 1) {
            return 4;
        }
        raise(SIGTERM);
        return 5;
    });
    EXPECT_EQ(status, 128 + SIGTERM);
}

TEST(TerminationRequestTest, TheActionBeforeComesBackAtTheEnd)
{
    const int status = TestSupport::runChild([] {
        signal(SIGTERM, SIG_IGN);
        {
            TerminationRequest request;
            struct sigaction during {};
            sigaction(SIGTERM, nullptr, &during);
            if (during.sa_handler == SIG_IGN || during.sa_handler == SIG_DFL) {
                return 1;
            }
        }
        struct sigaction after {};
        sigaction(SIGTERM, nullptr, &after);
        return after.sa_handler == SIG_IGN ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
