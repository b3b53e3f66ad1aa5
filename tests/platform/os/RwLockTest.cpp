/*
 * Exercises Platform::Os::RwLock with real threads: readers sharing, a writer excluding them,
 * repeated requests on one thread, a read with a time limit, and a writer competing with a stream
 * of readers. The main thread takes the lock and a second thread asks for it; results come back
 * through atomics, or through plain locals read after the join. The writer's rounds run under a
 * Watchdog, so a hang there ends the process instead of stalling it.
 */
#include "platform/os/RwLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/ErrorCode.h"

namespace {

// Ends the process when a wait hangs, so a lost wake-up fails instead of blocking CI.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock<std::mutex> guard(mutex_);
              // The predicate makes a spurious wake-up go back to waiting, and returns at once if
              // finished_ was set before this thread got here.
              if (!done_.wait_for(guard, limit, [this] { return finished_; })) {
                  std::fputs("watchdog: the lock was never granted\n", stderr);
                  // _Exit runs no destructors, so it does not wait for the threads still stuck on
                  // the lock.
                  std::_Exit(3);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    // Declared last because members are built in this order: the thread uses the mutex, the
    // condition and the flag as soon as it starts.
    std::thread thread_;
};

TEST(RwLock, ReadersShareWritersExclude)
{
    Platform::Os::RwLock lock;
    ASSERT_TRUE(lock.lockShared());
    std::atomic<bool> otherReader{false};
    std::thread reader([&] {
        if (lock.lockShared()) {
            otherReader = true;
            lock.unlockShared();
        }
    });
    reader.join();
    EXPECT_TRUE(otherReader) << "a second reader must get in beside the first";
    ASSERT_TRUE(lock.unlockShared());

    ASSERT_TRUE(lock.lock());
    std::atomic<bool> readerIn{false};
    std::thread blocked([&] {
        if (lock.lockShared()) {
            readerIn = true;
            lock.unlockShared();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(readerIn) << "a reader got in beside the writer";
    ASSERT_TRUE(lock.unlock());
    blocked.join();
    EXPECT_TRUE(readerIn);
}

TEST(RwLock, AskingAgainOnTheSameThreadFailsInsteadOfHanging)
{
    Platform::Os::RwLock lock;
    ASSERT_TRUE(lock.lock());
    EXPECT_FALSE(lock.lock());
    EXPECT_EQ(Platform::Os::lastErrno(), EDEADLK);
    EXPECT_FALSE(lock.lockShared());
    EXPECT_EQ(Platform::Os::lastErrno(), EDEADLK);
    // The two refused requests leave the first hold in place, so a single unlock still succeeds.
    EXPECT_TRUE(lock.unlock());
}

TEST(RwLock, BoundedReadGivesUpWhileAWriterHoldsIt)
{
    Platform::Os::RwLock lock;
    ASSERT_TRUE(lock.lock());
    bool got = true;
    int error = 0;
    std::thread reader([&] {
        got = lock.lockSharedWithin(20);
        // errno is kept per thread, so the code is fetched here and not after the join.
        error = Platform::Os::lastErrno();
    });
    reader.join();
    EXPECT_FALSE(got);
    EXPECT_EQ(error, ETIMEDOUT);
    ASSERT_TRUE(lock.unlock());
    // Free, it is taken at once, even with no time to wait.
    EXPECT_TRUE(lock.lockSharedWithin(0));
    EXPECT_TRUE(lock.unlockShared());
}

TEST(RwLock, WriterGetsInWhileReadersKeepRetaking)
{
    Platform::Os::RwLock lock;
    std::atomic<bool> stop{false};
    std::atomic<int> readersRunning{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            bool counted = false;
            while (!stop) {
                if (!lock.lockShared()) {
                    break;
                }
                // A reader counts itself once, after its first hold, so readersRunning reaches 4
                // only when all four have had the lock.
                if (!counted) {
                    counted = true;
                    ++readersRunning;
                }
                // Holding briefly keeps the lock read-held nearly all the time
                // across four threads: a reader-preferring lock never frees up.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                lock.unlockShared();
            }
        });
    }
    while (readersRunning < 4) {
        std::this_thread::yield();
    }
    bool acquired = false;
    {
        Watchdog watchdog(std::chrono::seconds(60));
        for (int round = 0; round < 20; ++round) {
            acquired = lock.lock();
            if (!acquired) {
                break;
            }
            lock.unlock();
        }
    }
    // Set only after the writer's rounds, so the readers compete throughout.
    stop = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_TRUE(acquired);
}

}  // namespace
