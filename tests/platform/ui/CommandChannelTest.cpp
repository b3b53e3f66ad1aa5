#include "platform/ui/CommandChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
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
    std::vector<std::pair<int, std::intptr_t>> discarded;
    Platform::Ui::CommandChannel channel{[this](int t, std::intptr_t v) { dispatched.push_back({t, v}); },
                                         [this](int t, std::intptr_t v) { discarded.push_back({t, v}); }};
};

TEST_F(CommandChannelTest, DispatchesInOrderFromTheLoop)
{
    channel.post(1, 10);
    channel.post(2, 20);
    auto sender = std::async(std::launch::async, [&] {
        const bool ran = channel.send(3, 30);
        Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); });
        return ran;
    });
    Platform::Ui::runEventLoop();
    EXPECT_TRUE(sender.get());
    EXPECT_EQ(dispatched, (std::vector<std::pair<int, std::intptr_t>>{{1, 10}, {2, 20}, {3, 30}}));
}

TEST_F(CommandChannelTest, SendOnTheInterfaceThreadRunsAtOnce)
{
    EXPECT_TRUE(channel.send(5, 50));
    EXPECT_EQ(dispatched, (std::vector<std::pair<int, std::intptr_t>>{{5, 50}}));
}

TEST_F(CommandChannelTest, ClosingReleasesABlockedSenderAndDiscardsQueuedPosts)
{
    channel.post(7, 70);
    // The interface thread is not in its loop (it is joining workers at shutdown).
    auto sender = std::async(std::launch::async, [&] { return channel.send(6, 60); });
    EXPECT_EQ(sender.wait_for(100ms), std::future_status::timeout);
    channel.close();
    EXPECT_FALSE(sender.get());
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(discarded, (std::vector<std::pair<int, std::intptr_t>>{{7, 70}}));

    EXPECT_FALSE(channel.post(8, 80));
    EXPECT_FALSE(channel.send(6, 61));
    EXPECT_EQ(discarded.size(), 1u);  // a refused post stays with its sender
    EXPECT_TRUE(dispatched.empty());
}

TEST_F(CommandChannelTest, ThrowingCommandLeavesTheLoopAndReleasesItsSender)
{
    Platform::Ui::CommandChannel throwing(
        [](int type, std::intptr_t) {
            if (type == 7) {
                throw std::runtime_error("raised again.");
            }
        },
        {});
    auto sender = std::async(std::launch::async, [&] { return throwing.send(7, 0); });
    EXPECT_THROW(Platform::Ui::runEventLoop(), std::runtime_error);
    EXPECT_FALSE(sender.get());
}

}  // namespace
