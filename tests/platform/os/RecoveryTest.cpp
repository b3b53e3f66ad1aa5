#include "platform/os/Recovery.h"

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "platform/os/Fault.h"
#include "platform/os/PosixFile.h"

// Every flush of this test program passes here and is counted; a busy disk can take
// seconds for one.
std::atomic<int> flushCount{0};

extern "C" int fsync(int fd)
{
    flushCount.fetch_add(1);
    return static_cast<int>(syscall(SYS_fsync, fd));
}

// While record is set, every thread this program starts notes the signal mask it begins
// with, before any of its own code runs.
struct StartMasks {
    std::atomic<bool> record{false};
    std::atomic<int> started{0};
    sigset_t first{};
    std::atomic<bool> firstNoted{false};
};
StartMasks startMasks;

struct ThreadStart {
    void* (*function)(void*);
    void* argument;
};

void* noteStartMask(void* data)
{
    const ThreadStart start = *static_cast<ThreadStart*>(data);
    delete static_cast<ThreadStart*>(data);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    if (startMasks.started.fetch_add(1) == 0) {
        startMasks.first = mask;
        startMasks.firstNoted = true;
    }
    return start.function(start.argument);
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*function)(void*),
                              void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!startMasks.record.load()) {
        return create(thread, attributes, function, argument);
    }
    return create(thread, attributes, noteStartMask, new ThreadStart{function, argument});
}

namespace {

// The recovery's report from a child that ends: what it wrote on a pipe.
class Report {
public:
    Report()
    {
        int fds[2];
        EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        read_ = fds[0];
        write_ = fds[1];
    }
    ~Report()
    {
        close(read_);
        close(write_);
    }
    void say(const char* text) const { (void)!write(write_, text, std::char_traits<char>::length(text)); }
    // Everything written so far; the writers have ended.
    std::string heard() const
    {
        close(write_);
        write_ = -1;
        std::string text;
        char buffer[64];
        ssize_t n = 0;
        while ((n = read(read_, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    int read_ = -1;
    mutable int write_ = -1;
};

void nullWrite()
{
    int* volatile target = nullptr;
    *target = 1;
}

int died(int signal)
{
    return 128 + signal;
}

// A fault or an abort outside any guard runs the recovery on the watch's
// thread and still ends the process by that signal.
TEST(RecoveryWatchTest, AnUnguardedFaultRunsTheRecoveryAndEndsByItsSignal)
{
    struct Case {
        const char* name;
        std::function<void()> trigger;
        int signal;
    };
    const Case cases[] = {
        {"null write", nullWrite, SIGSEGV},
        {"abort", [] { std::abort(); }, SIGABRT},
        {"kill SEGV", [] { kill(getpid(), SIGSEGV); }, SIGSEGV},
        {"kill BUS", [] { kill(getpid(), SIGBUS); }, SIGBUS},
        {"kill FPE", [] { kill(getpid(), SIGFPE); }, SIGFPE},
        {"kill ILL", [] { kill(getpid(), SIGILL); }, SIGILL},
        {"null write on another thread", [] { std::thread(nullWrite).join(); }, SIGSEGV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        const int status = TestSupport::runChild([&] {
            Platform::Os::RecoveryWatch watch([&](int) { report.say("recovered"); }, nullptr, 60000);
            if (watch.result() != Platform::Os::kOk) {
                return 2;
            }
            c.trigger();
            return 0;
        });
        EXPECT_EQ(status, died(c.signal));
        EXPECT_EQ(report.heard(), "recovered");
    }
}

// A signal sent to the process the moment the watch exists must find a thread that
// can run the handler, never the watch's own thread before it blocked the signal.
TEST(RecoveryWatchTest, TheWatchThreadStartsWithTheFaultSignalsBlocked)
{
    const int status = TestSupport::runChild([] {
        startMasks.record = true;
        Platform::Os::RecoveryWatch watch([](int) {}, nullptr, 1000);
        startMasks.record = false;
        // The thread notes its mask when it first runs; a busy machine may start it late.
        for (int wait = 0; wait < 10000 && !startMasks.firstNoted.load(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!startMasks.firstNoted.load() || startMasks.started.load() != 1) {
            return 2;
        }
        const sigset_t& first = startMasks.first;
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
            if (!sigismember(&first, signal)) {
                return 10 + signal;
            }
        }
        // The creating thread's own mask is as it was.
        sigset_t mine;
        pthread_sigmask(SIG_BLOCK, nullptr, &mine);
        return sigismember(&mine, SIGSEGV) ? 3 : 0;
    });
    EXPECT_EQ(status, 0);
}

// A fault a guard catches is the guard's; a signal that another process sends
// while a guard runs is not a fault of the guarded code.
TEST(RecoveryWatchTest, GuardedFaultsAreTheGuardsAndSentSignalsAreNot)
{
    struct Case {
        const char* name;
        void (*function)(void*);
        int status;
        const char* heard;
    };
    const Case cases[] = {
        {"fault inside a guard", [](void*) { nullWrite(); }, 0, ""},
        {"kill SEGV inside a guard", [](void*) { kill(getpid(), SIGSEGV); }, died(SIGSEGV), "recovered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        const int status = TestSupport::runChild([&] {
            Platform::Os::RecoveryWatch watch([&](int) { report.say("recovered"); }, nullptr, 60000);
            Platform::Os::Fault fault;
            return Platform::Os::runGuarded(c.function, nullptr, fault) ? 3 : 0;
        });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(report.heard(), c.heard);
    }
}

thread_local int faultingMark = 0;

// The note runs on the faulting thread, inside the handler; the recovery hears its answer.
TEST(RecoveryWatchTest, TheRecoveryHearsWhatTheFaultingThreadNoted)
{
    Report report;
    const int status = TestSupport::runChild([&] {
        Platform::Os::RecoveryWatch watch([&](int note) { report.say(std::to_string(note).c_str()); },
                                          [] { return faultingMark; }, 60000);
        std::thread([] {
            faultingMark = 7;
            nullWrite();
        }).join();
        return 0;
    });
    EXPECT_EQ(status, died(SIGSEGV));
    EXPECT_EQ(report.heard(), "7");
}

TEST(RecoveryWatchTest, ARecoveryThatHangsDoesNotKeepTheProcessAlive)
{
    Report report;
    const int status = TestSupport::runChild([&] {
        Platform::Os::RecoveryWatch watch(
            [&](int) {
                report.say("started");
                for (;;) {
                    pause();
                }
            },
            nullptr, 100);
        nullWrite();
        return 0;
    });
    EXPECT_EQ(status, died(SIGSEGV));
    EXPECT_EQ(report.heard(), "started");
}

TEST(RecoveryWatchTest, AFaultAfterTheWatchEndedRunsNoRecovery)
{
    Report report;
    const int status = TestSupport::runChild([&] {
        { Platform::Os::RecoveryWatch watch([&](int) { report.say("recovered"); }, nullptr, 60000); }
        nullWrite();
        return 0;
    });
    EXPECT_EQ(status, died(SIGSEGV));
    EXPECT_EQ(report.heard(), "");
}

// A fault of the recovery itself ends the process at once instead of waiting for itself.
TEST(RecoveryWatchTest, AFaultInsideTheRecoveryEndsTheProcess)
{
    Report report;
    const int status = TestSupport::runChild([&] {
        Platform::Os::RecoveryWatch watch(
            [&](int) {
                report.say("started");
                nullWrite();
                report.say(" survived");
            },
            nullptr, 60000);
        std::abort();
        return 0;
    });
    // Whichever signal the kernel reports first, the process did not wait the minute out.
    EXPECT_TRUE(status == died(SIGSEGV) || status == died(SIGABRT)) << status;
    EXPECT_EQ(report.heard(), "started");
}

bool writeAtomically(const std::filesystem::path& path, const std::string& text)
{
    Platform::Os::PosixFile file;
    std::size_t done = 0;
    const char* failedCall = nullptr;
    return file.open(path, Platform::Os::PosixFile::Mode::WriteAtomic) && file.write(text.data(), text.size(), done) &&
        file.finish(failedCall);
}

// The recovery has a few seconds before the process ends: the files it writes are complete
// without waiting for the disk, whereas an ordinary save flushes them.
TEST(RecoveryWatchTest, TheRecoveryWritesFilesWithoutFlushingTheDisk)
{
    const std::filesystem::path folder = testing::TempDir() + "recovery-flush";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Report report;
    const int status = TestSupport::runChild([&] {
        const int before = flushCount.load();
        if (!writeAtomically(folder / "saved.txt", "saved")) {
            return 2;
        }
        const int saving = flushCount.load() - before;
        Platform::Os::RecoveryWatch watch(
            [&](int) {
                const int start = flushCount.load();
                const bool written = writeAtomically(folder / "recover.txt", "recovered");
                const std::string heard = std::to_string(saving) + " " + std::to_string(flushCount.load() - start) +
                    (written ? " written" : " failed");
                report.say(heard.c_str());
            },
            nullptr, 60000);
        nullWrite();
        return 0;
    });
    EXPECT_EQ(status, died(SIGSEGV));
    // The file and its folder before, nothing during the recovery.
    EXPECT_EQ(report.heard(), "2 0 written");
    std::ifstream in(folder / "recover.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "recovered");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
    std::filesystem::remove_all(folder);
}

TEST(RecoveryWatchTest, OnlyOneWatchAtATime)
{
    const int status = TestSupport::runChild([] {
        Platform::Os::RecoveryWatch first([](int) {}, nullptr, 1000);
        Platform::Os::RecoveryWatch second([](int) {}, nullptr, 1000);
        return first.result() == Platform::Os::kOk && second.result() != Platform::Os::kOk ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
