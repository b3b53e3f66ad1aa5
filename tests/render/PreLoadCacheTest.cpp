/*
 * Checks a keyed store that loads values through a queue, lets threads asking for the same key
 * share one load, and keeps a weighted total under a limit. ManualQueue plays the loader: tasks
 * posted through poster() wait until a test calls runAll() or discardAll(). A test that needs a
 * blocked reader starts get() on a second thread, waits in waitForWaiters until the store has
 * counted it, and only then runs, releases or stops. Without that wait the outcome would depend on
 * which thread came first.
 */
#include "render/PreLoadCache.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A loader queue the test runs by hand, so every ordering is chosen, not timed.
class ManualQueue {
public:
    // The returned function captures this, so the queue must outlive the store that holds it. The
    // tests declare the queue before the store, which destroys it last.
    System::LoadPoster poster()
    {
        return [this](std::function<void()> task) {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        };
    }
    std::size_t size()
    {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }
    void runAll()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(mutex_);
                if (tasks_.empty()) {
                    return;
                }
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // The task runs with the mutex released, so it may post again without locking the same
            // mutex twice. The loop picks up such new tasks before it returns.
            task();
        }
    }
    void discardAll()
    {
        // Declared before the lock, so the dropped tasks are destroyed after the mutex is
        // released. What their destructors do then happens outside the lock.
        std::deque<std::function<void()>> dropped;
        std::lock_guard lock(mutex_);
        dropped.swap(tasks_);
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

using Store = System::PreLoadStore<std::string, int>;

// Spins without a time limit, so count must not exceed the number of threads that really wait on
// the key.
void waitForWaiters(Store& store, const std::string& key, int count)
{
    while (store.getWaiterCount(key) < count) {
        std::this_thread::yield();
    }
}

TEST(PreLoadStoreTest, TwoGettersMakeOneLoadAndShareTheValue)
{
    ManualQueue queue;
    Store store(queue.poster());
    store.setLimit(100);
    int loads = 0;
    // The loader returns nothing; it delivers by calling store() under the requested key, here
    // with weight 1.
    auto loader = [&] {
        ++loads;
        store.store("a", std::make_shared<int>(7), 1);
    };
    std::shared_ptr<int> first;
    std::shared_ptr<int> second;
    std::thread a([&] { first = store.get("a", loader); });
    std::thread b([&] { second = store.get("a", loader); });
    waitForWaiters(store, "a", 2);
    // Two blocked readers but one task: the second get() joined the pending load instead of
    // posting its own.
    EXPECT_EQ(queue.size(), 1u);
    queue.runAll();
    a.join();
    b.join();
    EXPECT_EQ(loads, 1);
    ASSERT_TRUE(first);
    // This compares the pointers, so both readers hold the same object and not two equal copies.
    EXPECT_EQ(first, second);
    EXPECT_EQ(*first, 7);
    EXPECT_EQ(store.getPendingCount(), 0u);
    EXPECT_EQ(store.find("a"), first);
}

TEST(PreLoadStoreTest, LoaderThatRaisesOrDeliversNothingWakesWaitersEmpty)
{
    const std::vector<std::pair<const char*, std::function<void()>>> loaders = {
        {"raises", [] { throw std::runtime_error("decode failed"); }},
        {"nothing", [] {}},
    };
    for (const auto& [label, loader] : loaders) {
        ManualQueue queue;
        Store store(queue.poster());
        store.setLimit(100);
        // Starts non-null, so the empty result below must come from get() and cannot be the
        // untouched initial value.
        std::shared_ptr<int> got = std::make_shared<int>(-1);
        std::thread waiter([&] { got = store.get("k", loader); });
        waitForWaiters(store, "k", 1);
        queue.runAll();
        waiter.join();
        EXPECT_FALSE(got) << label;
        EXPECT_EQ(store.getPendingCount(), 0u) << label;
        // The next request tries again.
        store.preLoad("k", [&] { store.store("k", std::make_shared<int>(3), 1); });
        // A new task shows that the failed load left neither a value nor a reservation that would
        // block the key.
        EXPECT_EQ(queue.size(), 1u) << label;
        queue.runAll();
        ASSERT_TRUE(store.find("k")) << label;
    }
}

TEST(PreLoadStoreTest, DiscardedLoadReleasesItsKey)
{
    ManualQueue queue;
    Store store(queue.poster());
    store.setLimit(100);
    store.preLoad("k", [] { FAIL() << "a discarded load must not run"; });
    EXPECT_EQ(store.getPendingCount(), 1u);
    // Destroying the unrun task is enough to free the key; nothing else tells the store that the
    // load will not happen.
    queue.discardAll();
    EXPECT_EQ(store.getPendingCount(), 0u);
}

TEST(PreLoadStoreTest, LimitZeroKeepsNothingButWaitersReceiveTheValue)
{
    ManualQueue queue;
    Store store(queue.poster());
    store.setLimit(0);
    std::shared_ptr<int> got;
    std::thread waiter([&] { got = store.get("k", [&] { store.store("k", std::make_shared<int>(5), 4); }); });
    waitForWaiters(store, "k", 1);
    // The value of weight 4 does not fit a limit of 0, so the waiter must receive it directly and
    // not by a later lookup.
    queue.runAll();
    waiter.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 5);
    EXPECT_FALSE(store.find("k"));
    EXPECT_EQ(store.getTotal(), 0u);
    EXPECT_EQ(store.getCount(), 0u);
}

TEST(PreLoadStoreTest, StopWakesEveryWaiterEmpty)
{
    ManualQueue queue;
    Store store(queue.poster());
    store.setLimit(100);
    std::vector<std::shared_ptr<int>> results(3, std::make_shared<int>(0));
    std::vector<std::thread> waiters;
    waiters.emplace_back([&] { results[0] = store.get("a", [] {}); });
    waiters.emplace_back([&] { results[1] = store.get("a", [] {}); });
    waiters.emplace_back([&] { results[2] = store.get("b", [] {}); });
    waitForWaiters(store, "a", 2);
    waitForWaiters(store, "b", 1);
    // The queue is never run here, so stop() alone can wake the three readers.
    store.stop();
    for (auto& waiter : waiters) {
        waiter.join();
    }
    for (const auto& result : results) {
        EXPECT_FALSE(result);
    }
    EXPECT_EQ(store.getPendingCount(), 0u);
    EXPECT_FALSE(store.get("c", [] {})) << "a stopped store loads nothing";
    EXPECT_EQ(store.getPendingCount(), 0u);
}

TEST(PreLoadStoreTest, ReplacingAKeyCorrectsTheTotal)
{
    ManualQueue queue;
    Store store(queue.poster());
    store.setLimit(100);
    store.store("a", std::make_shared<int>(1), 30);
    store.store("b", std::make_shared<int>(2), 20);
    EXPECT_EQ(store.getTotal(), 50u);
    // Replacing takes the old weight out before adding the new one: 50 - 30 + 5 = 25, with the
    // count still 2.
    store.store("a", std::make_shared<int>(3), 5);
    EXPECT_EQ(store.getTotal(), 25u);
    EXPECT_EQ(store.getCount(), 2u);
    EXPECT_EQ(*store.find("a"), 3);
    store.store("a", nullptr, 99);
    EXPECT_EQ(store.getTotal(), 25u) << "an empty value stores nothing";
}

TEST(PreLoadStoreTest, LoweringTheLimitEvictsLeastRecentlyUsedAtOnce)
{
    ManualQueue queue;
    Store store(queue.poster());
    store.setLimit(100);
    store.store("a", std::make_shared<int>(1), 40);
    store.store("b", std::make_shared<int>(2), 40);
    // The lookup counts as a use and makes "b" the older entry. The lower limit then finds 80 over
    // 50, drops "b" and keeps 40.
    ASSERT_TRUE(store.find("a"));
    store.setLimit(50);
    EXPECT_TRUE(store.find("a"));
    EXPECT_FALSE(store.find("b"));
    EXPECT_EQ(store.getTotal(), 40u);
}

TEST(PreLoadStoreTest, FindWithoutProducerReservesNothingSoAPreloadStillRuns)
{
    ManualQueue queue;
    Store store(queue.poster());
    store.setLimit(100);
    EXPECT_FALSE(store.find("*1"));
    EXPECT_EQ(store.getPendingCount(), 0u);
    std::shared_ptr<int> value;
    ASSERT_TRUE(store.reserve("*1", value)) << "the preload must find the key free";
    EXPECT_FALSE(store.find("*1")) << "a find does not wait for the production";
    store.store("*1", std::make_shared<int>(9), 1);
    EXPECT_EQ(*store.find("*1"), 9);
}

TEST(PreLoadStoreTest, ReleasedReservationWakesWaitersEmptyAndFreesTheKey)
{
    ManualQueue queue;
    Store store(queue.poster());
    store.setLimit(100);
    std::shared_ptr<int> value;
    ASSERT_TRUE(store.reserve("*2", value));
    std::shared_ptr<int> seen = std::make_shared<int>(0);
    // The key is already reserved, so this reader waits for the holder of the reservation and
    // needs no loader of its own.
    std::thread reader([&] { seen = store.get("*2", {}); });
    waitForWaiters(store, "*2", 1);
    store.release("*2");
    reader.join();
    EXPECT_FALSE(seen);
    EXPECT_EQ(store.getPendingCount(), 0u);
    EXPECT_TRUE(store.reserve("*2", value));
}

TEST(PreLoadStoreTest, RemoveIfLeavesPendingLoads)
{
    ManualQueue queue;
    Store store(queue.poster());
    store.setLimit(100);
    store.store("*1", std::make_shared<int>(1), 1);
    store.store("file", std::make_shared<int>(2), 1);
    store.preLoad("*3", [] {});
    // "*3" matches the predicate too, but it is still loading, so its reservation stays while the
    // stored "*1" goes.
    store.removeIf([](const std::string& key) { return key[0] == '*'; });
    EXPECT_FALSE(store.find("*1"));
    EXPECT_TRUE(store.find("file"));
    EXPECT_EQ(store.getPendingCount(), 1u);
    queue.runAll();
}

}  // namespace
