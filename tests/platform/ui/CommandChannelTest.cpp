/*
 * Drives a command channel between worker threads and the interface thread. A post queues a
 * command and returns, while a send from a worker blocks until its command has run or can no
 * longer run, and its result tells which. The fixture's callbacks record what was dispatched or
 * discarded, and weak pointers show when posted payloads are released.
 */
#include "platform/ui/CommandChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/ui/GuiApplication.h"
#include "QtApplication.h"

namespace {

using namespace std::chrono_literals;

class CommandChannelTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestSupport::ensureQtApplication();
    }

    std::vector<std::pair<int, std::intptr_t>> dispatched;
    std::vector<void*> payloads;
    std::vector<std::pair<int, std::intptr_t>> discarded;
    // Declared after the vectors so that it is destroyed before them: its callbacks write to them
    // through this.
    Platform::Ui::CommandChannel channel{[this](int t, std::intptr_t v, void* p) {
                                             dispatched.push_back({t, v});
                                             payloads.push_back(p);
                                         },
                                         [this](int t, std::intptr_t v) { discarded.push_back({t, v}); }};
};

TEST_F(CommandChannelTest, DispatchesInOrderFromTheLoopWithTheirPayloads)
{
    auto owned = std::make_shared<int>(20);
    std::weak_ptr<int> watch = owned;
    int borrowed = 30;
    // No loop is running yet, so both posts wait in the queue ahead of the worker's send, which
    // fixes the order 1, 2, 3.
    channel.post(1, 10);
    channel.post(2, 20, std::move(owned));
    auto sender = std::async(std::launch::async, [&] {
        const bool ran = channel.send(3, 30, &borrowed);
        // Posted only after send has returned, so the loop cannot end before the third command has
        // run.
        Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); });
        return ran;
    });
    Platform::Ui::runEventLoop();
    EXPECT_TRUE(sender.get());
    EXPECT_EQ(dispatched, (std::vector<std::pair<int, std::intptr_t>>{{1, 10}, {2, 20}, {3, 30}}));
    ASSERT_EQ(payloads.size(), 3u);
    EXPECT_EQ(payloads[0], nullptr);
    // The object behind this pointer is already freed, so it may be compared with null but not
    // dereferenced.
    EXPECT_NE(payloads[1], nullptr);
    EXPECT_EQ(payloads[2], &borrowed);
    // The queue frees a posted payload once its command has run.
    EXPECT_TRUE(watch.expired());
}

TEST_F(CommandChannelTest, SendOnTheInterfaceThreadRunsAtOnce)
{
    // No loop runs here, so a send that waited for one would hang the test.
    EXPECT_TRUE(channel.send(5, 50));
    EXPECT_EQ(dispatched, (std::vector<std::pair<int, std::intptr_t>>{{5, 50}}));
}

TEST_F(CommandChannelTest, ClosingReleasesABlockedSenderAndDiscardsQueuedPosts)
{
    auto owned = std::make_shared<int>(70);
    std::weak_ptr<int> watch = owned;
    channel.post(7, 70, std::move(owned));
    // The interface thread is not in its loop (it is joining workers at shutdown).
    auto sender = std::async(std::launch::async, [&] { return channel.send(6, 60); });
    // The timeout shows that the sender is still waiting when the channel closes.
    EXPECT_EQ(sender.wait_for(100ms), std::future_status::timeout);
    channel.close();
    EXPECT_FALSE(sender.get());
    EXPECT_TRUE(dispatched.empty());
    // Only the post reaches the discard callback; the blocked send learns of the closing from its
    // false result.
    EXPECT_EQ(discarded, (std::vector<std::pair<int, std::intptr_t>>{{7, 70}}));
    EXPECT_TRUE(watch.expired());

    EXPECT_FALSE(channel.post(8, 80));
    EXPECT_FALSE(channel.send(6, 61));
    EXPECT_EQ(discarded.size(), 1u);  // a refused post stays with its sender
    EXPECT_TRUE(dispatched.empty());
}

TEST_F(CommandChannelTest, ThrowingCommandLeavesTheLoopAndReleasesItsSender)
{
    Platform::Ui::CommandChannel throwing(
        [](int type, std::intptr_t, void*) {
            if (type == 7) {
                throw std::runtime_error("raised again.");
            }
        },
        {});
    auto sender = std::async(std::launch::async, [&] { return throwing.send(7, 0); });
    // The exception passes out of the event loop to its caller. The sender must still be woken,
    // with false, or get() below would block forever.
    EXPECT_THROW(Platform::Ui::runEventLoop(), std::runtime_error);
    EXPECT_FALSE(sender.get());
}

}  // namespace
