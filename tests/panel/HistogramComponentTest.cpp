/*
 * Checks the histogram panel at three levels: counting a frame into 256 bins and four statistics,
 * drawing bins as columns, and the panel fed with frames. The first two are free functions, called
 * directly on small inputs whose results can be worked out by hand. In the panel cases a frame
 * enters through updateFromFrame, is counted on the event service's worker, and reaches the texts
 * and bitmaps through updateView. The cases that read results therefore wait for the worker to be
 * idle before they call updateView.
 */
#include "panel/tool/HistogramComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "core/EventService.h"
#include "core/Singleton.h"
#include "window/widget/TextControl.h"

#include <QCoreApplication>

namespace {

using Component::HistogramChannel;

// An RGBA frame of the pixels, one row, with a row stride wider than the row.
Media::ImageBuffer frameOf(const std::vector<std::array<std::uint8_t, 3>>& pixels, std::uint32_t width)
{
    // The pixel count has to be a multiple of width: height rounds down, while the loop below
    // writes each pixel given. Width 0 is split off to avoid a division by zero and gives a frame
    // without pixels.
    const auto height = static_cast<std::uint32_t>(width == 0 ? 0 : pixels.size() / width);
    Media::ImageBuffer frame(28, width, height, width * 4 + 32);
    // The filler stays in the 32 bytes after each row, so in a frame of several rows a count that
    // ignored the pitch would pick up 0xEE values and miss the expected numbers.
    std::memset(frame.pixels.data, 0xEE, frame.pixels.size);
    for (std::size_t i = 0; i < pixels.size() && width > 0; ++i) {
        // With width 4 the pitch is 48, so pixel 5 lies in row 1, column 1, at byte 48 + 4 = 52.
        std::uint8_t* p = frame.pixels.data + (i / width) * frame.pitch + (i % width) * 4;
        p[0] = pixels[i][0];
        p[1] = pixels[i][1];
        p[2] = pixels[i][2];
        p[3] = 255;
    }
    return frame;
}

// One decimal place lets the cases compare floating-point statistics as text, in the order
// minimum, maximum, average, median.
std::string statistics(const Component::HistogramStatistics& s)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f %.1f", s.minimum, s.maximum, s.average, s.median);
    return text;
}

// Statistics are percentages of 255, and the bins of a frame with pixels are scaled to a sum of
// 8192 whatever its size. For the red values 10, 20, 20, 250 the average is 75 / 255 = 29.4 %, and
// two pixels of four give bin 20 the value 4096. With an even count the median is the lower middle
// value: 20 / 255 = 7.8 % there, and 0.0 for black and white.
TEST(HistogramCountTest, StatisticsAndBins)
{
    const std::vector<std::array<std::uint8_t, 3>> grey(12, {128, 128, 128});
    const struct {
        const char* name;
        Media::ImageBuffer frame;
        HistogramChannel channel;
        const char* statistics;
        // value -> bin
        std::vector<std::pair<int, float>> bins;
    } cases[] = {
        {"grey luminance", frameOf(grey, 4), HistogramChannel::Luminance, "50.2 50.2 50.2 50.2", {{128, 8192.0f}}},
        {"grey blue", frameOf(grey, 3), HistogramChannel::Blue, "50.2 50.2 50.2 50.2", {{128, 8192.0f}}},
        {"black and white", frameOf({{0, 0, 0}, {255, 255, 255}}, 2), HistogramChannel::Luminance,
         "0.0 100.0 50.0 0.0", {{0, 4096.0f}, {255, 4096.0f}}},
        {"red of three", frameOf({{10, 200, 0}, {20, 0, 0}, {20, 0, 0}, {250, 0, 0}}, 2), HistogramChannel::Red,
         "3.9 98.0 29.4 7.8", {{10, 2048.0f}, {20, 4096.0f}, {250, 2048.0f}}},
        // 0.299 * 255 = 76.245 and 0.587 * 255 = 149.685 round to 76 and 150.
        {"luminance rounding", frameOf({{255, 0, 0}, {0, 255, 0}}, 1), HistogramChannel::Luminance,
         "29.8 58.8 44.3 29.8", {{76, 4096.0f}, {150, 4096.0f}}},
        {"no pixels", frameOf({}, 0), HistogramChannel::Luminance, "0.0 0.0 0.0 0.0", {}},
        {"no rows", Media::ImageBuffer(28, 64, 0, 256), HistogramChannel::Green, "0.0 0.0 0.0 0.0", {}},
    };
    for (const auto& c : cases) {
        std::array<float, 256> bins;
        // Starting from 1 shows that the count sets each bin itself, including those no pixel
        // falls into and those of an empty frame.
        bins.fill(1.0f);
        EXPECT_EQ(statistics(Component::countHistogram(c.frame, c.channel, bins)), c.statistics) << c.name;
        std::array<float, 256> expected{};
        for (const auto& [value, bin] : c.bins) {
            expected[static_cast<std::size_t>(value)] = bin;
        }
        for (std::size_t i = 0; i < 256; ++i) {
            EXPECT_NEAR(bins[i], expected[i], 1e-3) << c.name << " bin " << i;
        }
    }
}

TEST(HistogramCountTest, ColumnsRiseFromTheBottomInTheLightenedColour)
{
    std::array<float, 256> bins{};
    bins[0] = 2.4f;
    bins[128] = 8192.0f;
    bins[200] = 10.5f;
    const struct {
        std::array<std::uint8_t, 3> colour;
        std::array<std::uint8_t, 4> shown;
    } cases[] = {
        {{255, 255, 255}, {255, 255, 255, 255}},
        {{255, 0, 0}, {255, 96, 96, 255}},
        {{0, 255, 0}, {96, 255, 96, 255}},
        {{0, 0, 255}, {96, 96, 255, 255}},
    };
    for (const auto& c : cases) {
        Media::ImageBuffer image(28, 256, 256, 1024);
        // Pixels outside the columns are expected as four zero bytes, so the drawing has to clear
        // this filler and not just add columns.
        std::memset(image.pixels.data, 0x7F, image.pixels.size);
        Component::drawHistogramColumns(bins, c.colour, image);
        const auto pixel = [&image](int x, int y) {
            const std::uint8_t* p = image.pixels.data + y * 1024 + x * 4;
            return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
        };
        const std::array<std::uint8_t, 4> clear{};
        std::vector<int> heights(256, 0);
        for (int x = 0; x < 256; ++x) {
            for (int y = 0; y < 256; ++y) {
                const auto p = pixel(x, y);
                if (p != clear) {
                    EXPECT_EQ(p, c.shown) << x << "," << y;
                    ++heights[static_cast<std::size_t>(x)];
                }
            }
        }
        EXPECT_EQ(heights[0], 2);
        EXPECT_EQ(heights[128], 256);
        EXPECT_EQ(heights[200], 11);
        // The height alone does not tell where a column stands: 11 rows ending at the bottom row
        // 255 start at 256 - 11 = 245.
        EXPECT_EQ(pixel(200, 245), c.shown);
        EXPECT_EQ(pixel(200, 244), clear);
        EXPECT_EQ(std::count(heights.begin(), heights.end(), 0), 253);
    }
}

// Keeps one panel alive inside the service fixture, created after the base set-up and destroyed
// before the base tear-down.
class HistogramPanelTest : public ServiceWidgetTest::ServiceWidgetFixture {
public:
    void SetUp() override
    {
        ServiceWidgetFixture::SetUp();
        panel_ = std::make_unique<System::Singleton<Component::HistogramComponent>>();
    }
    void TearDown() override
    {
        // A count still queued or running has to end before the panel is destroyed.
        worker().waitIdle();
        panel_.reset();
        ServiceWidgetFixture::TearDown();
    }
    Component::HistogramComponent& panel() { return *System::Singleton<Component::HistogramComponent>::getInstance(); }
    Worker::WorkerThread& worker() { return System::Singleton<Event::EventService>::getInstance()->getWorker(); }

    // A 4 x 4 grey frame: its channels and luminance are all 128, so the four strips share one
    // expected text, 128 / 255 = 50.2 %.
    Media::ImageBuffer frame = frameOf(std::vector<std::array<std::uint8_t, 3>>(16, {128, 128, 128}), 4);
    std::mutex frameLock;

private:
    std::unique_ptr<System::Singleton<Component::HistogramComponent>> panel_;
};

// While the worker is busy, five frames may queue only one count between them.
TEST_F(HistogramPanelTest, ABurstOfFramesLeavesOneWaitingCount)
{
    panel().setVisible(true);
    // The worker is held by a task of its own until the frames are handed over.
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    worker().postTask([&] {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        // Waiting gives up the mutex, so the test can take it to read started and later to set
        // released, while the worker stays occupied.
        changed.wait(lock, [&] { return released; });
    });
    {
        std::unique_lock lock(mutex);
        // Once started is set, the blocking task has left the queue, so the queue length checked
        // below covers the panel's counts alone.
        changed.wait(lock, [&] { return started; });
    }
    for (int i = 0; i < 5; ++i) {
        panel().updateFromFrame(frame, frameLock);
    }
    EXPECT_EQ(worker().getQueueCount(), 1u);
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    // Besides finishing the count, this ends the blocking task, which uses the mutex and flags of
    // this function by reference.
    worker().waitIdle();

    panel().updateView();
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(panel().texts[k]->text, L"最小:  50.2\n最大:  50.2\n平均:  50.2\n中央:  50.2") << k;
        EXPECT_NE(panel().histograms[k]->bitmap, nullptr) << k;
    }
}

// Opened in a window of its own at its default place of a 1080p layout (a band 30 % of the
// height, less the title), every strip shows its four statistics lines whole, "中央" included.
TEST_F(HistogramPanelTest, InAWindowOfItsOwnEveryStripShowsItsFourLines)
{
    service().layoutWidth = 1923;
    service().layoutHeight = 1036;
    panel().floatAtDefaultPlace();
    // Several passes, since handling one event may post further ones.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(panel().isFloating());
    // Shown, the window lays the panel out at its size.
    service().updateLayout();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    const std::int32_t lines = Component::HistogramComponent::statisticsHeight();
    // A height of 0 would reduce the check below to the 6 px of margins.
    ASSERT_GT(lines, 0);
    for (std::size_t k = 0; k < 4; ++k) {
        // The text starts 4 px below the strip's top, inside its 2-px border.
        EXPECT_GE(panel().texts[k]->fullRect.height, 4 + lines + 2) << k;
    }
}

// The panel is shown again before the last checks, so an empty text and a null bitmap mean that no
// count was made, not merely that updateView met a hidden panel.
TEST_F(HistogramPanelTest, AHiddenPanelCopiesAndQueuesNothing)
{
    panel().setVisible(false);
    panel().updateFromFrame(frame, frameLock);
    EXPECT_EQ(worker().getQueueCount(), 0u);
    worker().waitIdle();
    panel().setVisible(true);
    panel().updateView();
    EXPECT_EQ(panel().texts[0]->text, L"");
    EXPECT_EQ(panel().histograms[0]->bitmap, nullptr);
}

}  // namespace
