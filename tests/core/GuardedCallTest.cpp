/*
 * Drives System::guardedCall with functions that write through null or divide by zero, and checks
 * that such a fault comes back as a std::runtime_error with a fixed layout. nullWrite and divide
 * catch that error and hand it on as an Outcome, so that tests and threads can compare results as
 * plain values. The remaining tests look at what surrounds a fault: the signal mask, the log line,
 * nested guards, the module lookup, and what happens to a fault outside a guard.
 */
#include "core/GuardedCall.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/LogCapture.h"
#include "platform/os/Fault.h"

extern "C" {
// The expected texts name libqv_fault_fixture.so as the module, so these functions have to live in
// that shared library and not in the test program itself.
void qvFixtureWrite(int* target, int value);
int qvFixtureDivide(int dividend, int divisor);
int qvFixtureAdd(int a, int b);
}

namespace {

// What one guarded call gave: its value, or the text it raised.
struct Outcome {
    int value = 0;
    // Empty means that the call raised nothing.
    std::string error;
};

Outcome nullWrite()
{
    Outcome outcome;
    try {
        System::guardedCall([] { qvFixtureWrite(nullptr, 1); }, "qvFixtureWrite", "Test::nullWrite");
    } catch (const std::runtime_error& e) {
        outcome.error = e.what();
    }
    return outcome;
}

// A divisor of 7 gives the value 1; a divisor of 0 faults, which leaves value at 0 and fills
// error.
Outcome divide(int divisor)
{
    Outcome outcome;
    try {
        outcome.value = System::guardedCall([=] { return qvFixtureDivide(7, divisor); }, "qvFixtureDivide",
                                            "Test::divide");
    } catch (const std::runtime_error& e) {
        outcome.error = e.what();
    }
    return outcome;
}

// The call, code and place go into the pattern unescaped, so they must hold no regex
// metacharacters. regex_match needs the whole text to fit, so a [Plugin] part at the end would
// fail here.
void expectFault(const std::string& text, const char* call, const char* code, const char* place)
{
    const std::regex layout(std::string(call) + R"(\(\) structured exception\n\n\[Note\]\nCode: )" + code
                            + R"(\nAddress 0x[0-9A-F]{16}\nModule: libqv_fault_fixture\.so\n\n\[Place\]\n)" + place
                            + R"(\(\))");
    EXPECT_TRUE(std::regex_match(text, layout)) << text;
}

TEST(GuardedCallTest, FaultsBecomeErrorsOnTwoThreadsTwiceEach)
{
    // One vector per thread, so the two threads append without a lock; they are read after both
    // joins.
    std::vector<Outcome> outcomes[2];
    auto run = [](std::vector<Outcome>& out) {
        // The second round would kill the process if the first fault had left its signal blocked.
        for (int round = 0; round < 2; ++round) {
            out.push_back(nullWrite());
            out.push_back(divide(0));
            out.push_back(divide(7));  // the guard works again after a fault
        }
    };
    std::thread first(run, std::ref(outcomes[0]));
    std::thread second(run, std::ref(outcomes[1]));
    first.join();
    second.join();

    for (const auto& out : outcomes) {
        ASSERT_EQ(out.size(), 6u);
        for (int round = 0; round < 2; ++round) {
            // Three outcomes per round, so round 1 has its null write at index 3 and its division
            // by zero at index 4. 0x0000000B is 11, SIGSEGV on Linux, and 0x00000008 is SIGFPE.
            expectFault(out[round * 3].error, "qvFixtureWrite", "0x0000000B", "Test::nullWrite");
            expectFault(out[round * 3 + 1].error, "qvFixtureDivide", "0x00000008", "Test::divide");
            EXPECT_EQ(out[round * 3 + 2].error, "");
            EXPECT_EQ(out[round * 3 + 2].value, 1);
        }
    }
}

TEST(GuardedCallTest, FaultLeavesTheSignalMaskAsItWas)
{
    // One signal of the caller's own stays blocked; the caught faults end unblocked.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, SIGUSR2);
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &own, &before), 0);
    sigset_t expected;
    // With a null set the call changes nothing and reads the current mask, which now holds
    // SIGUSR2.
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &expected), 0);
    // The faults must really have been raised, or an unchanged mask would prove nothing.
    EXPECT_NE(nullWrite().error, "");
    EXPECT_NE(divide(0).error, "");
    sigset_t after;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
    for (const int signal : {SIGSEGV, SIGFPE, SIGUSR2, SIGINT}) {
        EXPECT_EQ(sigismember(&after, signal), sigismember(&expected, signal)) << signal;
    }
    // Takes SIGUSR2 out again for the tests that run later on this thread.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST(GuardedCallTest, FaultIsLoggedAndNamesThePlugin)
{
    LogCapture capture;
    std::string text;
    try {
        // U+8868 in the wide path is expected as the UTF-8 bytes E8 A1 A8, both in the error text
        // and in the log line.
        System::guardedCall([] { qvFixtureWrite(nullptr, 2); }, "func_proc", "Plugin::F::proc", L"/p/\x8868.vnf2");
    } catch (const std::runtime_error& e) {
        text = e.what();
    }
    EXPECT_NE(text.find("\n\n[Plugin]\n/p/\xE8\xA1\xA8.vnf2"), std::string::npos) << text;
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].type, &System::Log::ERROR);
    EXPECT_TRUE(std::regex_match(capture.lines[0].message,
                                 std::regex(R"(func_proc\(\) structured exception in Plugin::F::proc\(\) \[Code: )"
                                            R"(0x0000000B Address: 0x[0-9A-F]{16} Module: libqv_fault_fixture\.so )"
                                            R"(Plugin: /p/\xE8\xA1\xA8\.vnf2\])")))
        << capture.lines[0].message;
}

TEST(GuardedCallTest, ResultsAndStandardExceptionsPassThrough)
{
    EXPECT_EQ(System::guardedCall([] { return qvFixtureAdd(2, 3); }, "add", "Test::add"), 5);
    EXPECT_EQ(System::guardedCall([] { return std::string("text"); }, "s", "Test::s"), "text");
    try {
        // The lambda states its return type because a body that just throws would deduce void.
        System::guardedCall([]() -> int { throw std::invalid_argument("own"); }, "own", "Test::own");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "own");
    }
    // An inner guard's fault leaves the outer guard in force.
    const int outer = System::guardedCall(
        [] {
            // The inner fault is caught inside divide, so the outer call goes on and returns 1 +
            // 1.
            const Outcome inner = divide(0);
            EXPECT_FALSE(inner.error.empty());
            return qvFixtureAdd(1, 1);
        },
        "outer", "Test::outer");
    EXPECT_EQ(outer, 2);
    EXPECT_FALSE(nullWrite().error.empty());
}

TEST(GuardedCallTest, AddressInNoModuleIsUnknown)
{
    // An anonymous mapping belongs to no loaded library, so the module lookup finds no name for an
    // address inside it. No fault happens here: the Fault is filled in by hand.
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    Platform::Os::Fault fault;
    fault.code = 4;
    fault.address = static_cast<char*>(page) + 16;
    System::StructuredExceptionInfo info;
    System::recordStructuredException(fault, info);
    EXPECT_EQ(info.module, "unknown");
    EXPECT_EQ(info.code, 4u);
    EXPECT_EQ(info.address, fault.address);
    munmap(page, 4096);

    // The same info is filled a second time, so "unknown" must be replaced by the library's name.
    fault.address = reinterpret_cast<void*>(&qvFixtureAdd);
    System::recordStructuredException(fault, info);
    EXPECT_EQ(info.module, "libqv_fault_fixture.so");
}

TEST(GuardedCallDeathTest, FaultOutsideAGuardEndsTheProcess)
{
    // This style runs the test program anew for the child, so handlers installed by earlier tests
    // are not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            divide(7);  // handlers installed by a guarded call
            qvFixtureWrite(nullptr, 3);
        },
        testing::KilledBySignal(SIGSEGV), "");
}

void exitOnFault(int)
{
    // _exit may be called from a signal handler, unlike exit.
    _exit(42);
}

TEST(GuardedCallDeathTest, FaultOutsideAGuardReachesTheHandlerThatWasThere)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGSEGV, exitOnFault);
            if (nullWrite().error.empty()) {  // the guard still wins inside a guarded call
                _exit(1);
            }
            qvFixtureWrite(nullptr, 4);
        },
        testing::ExitedWithCode(42), "");
}

}  // namespace
