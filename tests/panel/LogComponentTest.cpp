/*
 * Tests the log panel against a real logger, settings store and window layout: text clean-up,
 * paging, scrolling, copying, clearing and logging from several threads. The fixture builds the
 * services as members, then creates the logger and the panel once the stored window settings are
 * in place. Messages go into the logger's view list, newest at the front, and a timer tick makes
 * the view take over the count and move its page. Most fixture tests call that tick directly, so
 * they need not wait for the message loop. The plain tests call the clean-up, page and copy
 * functions without any panel.
 */
#include "panel/tool/LogComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/Logger.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "media/resource/ResourceService.h"
#include "window/Clipboard.h"
#include "window/MouseCursor.h"
#include "window/WindowService.h"
#include "window/widget/ScrollBarControl.h"

#include <QApplication>

namespace fs = std::filesystem;

namespace {

// The order of the members is the order of construction: install folder first, then the services.
// The logger and the panel sit in optionals, because they may only be built after the constructor
// has written the settings.
class LogComponentTest : public testing::Test {
protected:
    // Runs once, before the first fixture object exists, since Qt needs its application object
    // before a widget is created.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    LogComponentTest()
    {
        // These values must be in the store before the panel is emplaced below, so that it never
        // starts from other ones.
        System::IniFile& store = *Setting::getUserSettingStore();
        for (const auto& [key, value] : {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"},
                                         {"area", "4"}, {"hide", "0"}}) {
            store.getValue("Window.log", key).text = value;
        }
        loggerHolder.emplace();
        panelHolder.emplace();
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::getInstance();
        windows.layoutWidth = 400 + Window::WindowService::separatorSize() - 2;
        windows.layoutHeight = 300 + Window::WindowService::separatorSize();
        windows.relayout(true);
        windows.getMainWindow()->show();
        // Lets Qt deliver the events of the show, so that the tests meet a window already laid
        // out.
        QApplication::processEvents();
    }
    ~LogComponentTest() override
    {
        // The panel goes before the logger it reads from, and both go before the services, which
        // are destroyed after this body.
        panelHolder.reset();
        loggerHolder.reset();
    }

    Component::LogComponent& panel() { return *System::Singleton<Component::LogComponent>::getInstance(); }
    Component::LogViewControl& view() { return *panel().view; }
    System::Logger& logger() { return *System::Singleton<System::Logger>::getInstance(); }

    // The store holds exactly these lines, the first the newest.
    void fillStore(std::int32_t count)
    {
        std::lock_guard lock(logger().getMutex());
        logger().getViewList().clear();
        for (std::int32_t i = count - 1; i >= 0; --i) {
            logger().getViewList().push_front({&System::Log::INFO, "line " + std::to_string(i)});
        }
    }

    // Being the first member it is also destroyed last, so the file name variables are reset only
    // after the services have gone.
    struct Installed {
        Installed() { TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"}); }
        ~Installed() { System::FileName::resetVariableList(); }
    } installed;
    System::Singleton<Setting::SettingService> settingsHolder;
    System::Singleton<Event::EventService> eventHolder;
    System::Singleton<Window::MouseCursor> cursorHolder;
    System::Singleton<Resource::ResourceService> resourceHolder;
    System::Singleton<Window::WindowService> windowHolder;
    std::optional<System::Singleton<System::Logger>> loggerHolder;
    std::optional<System::Singleton<Component::LogComponent>> panelHolder;
};

// Python's re as the reference of the lambda clean-up.
TEST(LogCleanTextTest, MatchesPythonsRegularExpression)
{
    // The pattern wants at least one character after "<lambda", so the third line stays as it is.
    // In the fifth the match starts at "<lambdax" and runs on to the later "::operator ()",
    // leaving just "<lambda>".
    const std::vector<std::string> lines = {
        "[01/02 03:04:05] [INFO] [Edit::`anonymous-namespace'::<lambda_1a2b3c>::operator ()] done",
        "[x] [ERROR] [A::<lambda_01>::operator ()::<lambda_02>::operator ()] two in one line",
        "<lambda>::operator ()",
        "<lambda_x>::operator",
        "<lambdax> no operator here <lambda_y>::operator ()",
        "prefix <lambda_1>::f <lambda_2>::operator () suffix",
        "日本語 <lambda_あ>::operator () 後",
        "no lambda at all",
        "",
        "<lambda_1>::operator ()<lambda_2>::operator ()",
    };
    // QV_TEST_TMP must be set in the environment. Passing the lines in a file keeps their quotes
    // and backticks away from the shell.
    const fs::path input = fs::path(std::getenv("QV_TEST_TMP")) / "log_clean_input.txt";
    {
        // The block closes the stream, so that everything is on disk before Python opens the file.
        std::ofstream out(input, std::ios::binary);
        for (const auto& line : lines) {
            out << line << '\n';
        }
    }
    // Every line ends in a newline, so the split yields one empty piece too many, which [:-1]
    // drops. The empty line among the cases is kept.
    const std::string command =
        "/usr/bin/python3 -c \"import re,sys\n"
        "for line in open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]:\n"
        "    sys.stdout.write(re.sub(r'<lambda.+?>::operator \\(\\)', '<lambda>', line) + '\\n')\" '" +
        input.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, got);
    }
    // pclose waits for Python and gives its exit status; after a failure the output would be no
    // reference.
    ASSERT_EQ(pclose(pipe), 0);
    std::vector<std::string> expected;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        expected.push_back(output.substr(start, end - start));
    }
    // Guards the indexing of expected in the loop below.
    ASSERT_EQ(expected.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(Component::LogComponent::cleanLogText(lines[i]), System::utf8ToWide(expected[i])) << lines[i];
    }
    // The reference itself: both parts of the second line became "<lambda>".
    EXPECT_EQ(expected[1], "[x] [ERROR] [A::<lambda>::<lambda>] two in one line");
}

TEST(LogPageRangeTest, ShowsTheLinesOfThePosition)
{
    struct Case {
        std::int32_t total, position, page, first, last;
    };
    // Position counts from the oldest line, the result from the newest, so first is total -
    // position - page: 10 - 3 - 4 = 3. With 2 lines at -2 that gives 0, and last is cut to 1.
    // Nothing to show is last = -1, below first.
    const Case cases[] = {
        {10, 6, 4, 0, 3},    // the newest page
        {10, 0, 4, 6, 9},    // the oldest page
        {10, 3, 4, 3, 6},
        {2, -2, 4, 0, 1},    // fewer lines than a page: all of them
        {0, -4, 4, 0, -1},   // nothing
        {10, 20, 4, 0, 3},   // past the newest: clamped
    };
    for (const Case& c : cases) {
        const Component::LogPageRange range = Component::logPageRange(c.total, c.position, c.page);
        EXPECT_EQ(range.first, c.first) << c.total << " " << c.position << " " << c.page;
        EXPECT_EQ(range.last, c.last) << c.total << " " << c.position << " " << c.page;
    }
}

TEST(LogCopyTextTest, OldestFirstEachEndedByCrlf)
{
    // Filled from the front as the logger's list is, so the copy has to walk it from the back.
    std::deque<System::Logger::ViewLine> lines;
    EXPECT_EQ(Component::LogComponent::makeCopyText(lines), L"");
    lines.push_front({&System::Log::INFO, "first"});
    lines.push_front({&System::Log::WARN, "second A::<lambda_9>::operator () x"});
    lines.push_front({&System::Log::ERROR, "third"});
    EXPECT_EQ(Component::LogComponent::makeCopyText(lines), L"first\r\nsecond A::<lambda> x\r\nthird\r\n");
}

TEST_F(LogComponentTest, ScrollBarsFollowTheStoreAndTheWidth)
{
    Component::LogViewControl& v = view();
    ASSERT_GT(v.page, 1);
    fillStore(v.page * 3);
    // Puts the view one message behind, so that the tick takes the refilled list for news.
    v.lastCounter = logger().getLineCounter() - 1;
    v.onTimer();
    EXPECT_EQ(v.total, v.page * 3);
    // The newest page.
    EXPECT_EQ(v.position, v.total - v.page);
    EXPECT_EQ(panel().verticalBar->minimum, 0);
    EXPECT_EQ(panel().verticalBar->maximum, v.total - 1);
    EXPECT_EQ(panel().verticalBar->first, v.position);
    EXPECT_EQ(panel().verticalBar->last, v.position + v.page - 1);
    EXPECT_EQ(panel().horizontalBar->maximum, panel().rectangle.width + 4096);
    const auto shown = v.copyVisibleLines();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(v.page));
    EXPECT_EQ(shown.front().text, "line 0");

    // Scrolled up; no new message: the view stays where the user put it.
    v.position = 0;
    // The position was written straight into the field, so the bars are brought into line by hand.
    panel().updateScrollBars();
    v.onTimer();
    EXPECT_EQ(v.position, 0);
    EXPECT_EQ(v.copyVisibleLines().back().text, "line " + std::to_string(v.total - 1));
    // A message brings the newest page back.
    System::Log::info("test", "new");
    v.onTimer();
    EXPECT_EQ(v.position, v.total - v.page);

    // Fewer lines than a page: all of them, the position below 0.
    fillStore(2);
    // Makes the third line and also moves the counter on, without which the tick would see nothing
    // new.
    System::Log::info("test", "again");
    v.onTimer();
    EXPECT_EQ(v.total, 3);
    EXPECT_EQ(v.position, 3 - v.page);
    EXPECT_EQ(panel().verticalBar->minimum, 0);
    EXPECT_EQ(panel().verticalBar->maximum, 2);
    EXPECT_EQ(v.copyVisibleLines().size(), 3u);
}

TEST_F(LogComponentTest, DragScrollsAndKeepsTheOffsetInItsRange)
{
    Component::LogViewControl& v = view();
    fillStore(200);
    System::Log::info("test", "now");
    v.onTimer();
    const std::int32_t newest = v.position;
    v.onRButtonDown(10, 10);
    // The arguments are distances, not places: as a place, -50 after a press at 10 would scroll by
    // 60. Three line heights and one pixel count as three whole lines, towards the older ones.
    v.onMouseDrag(-50, 3 * v.lineHeight + 1);
    EXPECT_EQ(v.position, newest - 3);
    EXPECT_EQ(v.offset, 50);
    v.onMouseDrag(100000, 0);
    EXPECT_EQ(v.offset, 0);
    v.onMouseDrag(-100000, 0);
    EXPECT_EQ(v.offset, panel().rectangle.width + 4096);
}

TEST_F(LogComponentTest, TimerRunsOnlyWhileTheViewShows)
{
    EXPECT_TRUE(view().isTimerRunning());
    // A message reaches the view through the message loop's tick.
    System::Log::info("test", "ticked");
    // Waits at most 3000 times 10 ms; the tick can only arrive while events are processed.
    for (int i = 0; i < 3000 && view().lastCounter != logger().getLineCounter(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QApplication::processEvents();
    }
    ASSERT_EQ(view().lastCounter, logger().getLineCounter()) << "no tick within 30 seconds";
    EXPECT_NE(view().copyVisibleLines().front().text.find("ticked"), std::string::npos);
    panel().setVisible(false);
    EXPECT_FALSE(view().isTimerRunning());
    panel().setVisible(true);
    EXPECT_TRUE(view().isTimerRunning());
}

TEST_F(LogComponentTest, CopyAndClear)
{
    fillStore(3);
    panel().copyLog();
    std::wstring text;
    ASSERT_TRUE(System::Clipboard::getText(text));
    EXPECT_EQ(text, L"line 2\r\nline 1\r\nline 0\r\n");
    panel().clearLog();
    {
        std::lock_guard lock(logger().getMutex());
        EXPECT_TRUE(logger().getViewList().empty());
    }
    EXPECT_TRUE(view().copyVisibleLines().empty());
    panel().copyLog();
    ASSERT_TRUE(System::Clipboard::getText(text));
    // Copying an empty log still replaces the clipboard, so the three lines from before are gone.
    EXPECT_EQ(text, L"");
}

// Writers on their own threads while the interface thread ticks and paints as the timer would.
TEST_F(LogComponentTest, TicksAndPaintsWhileWorkersLog)
{
    // The writers log 900 lines in all, so the limit is certain to be reached.
    logger().maxViewLine = 100;
    std::atomic<int> running{3};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([t, &running] {
            for (int i = 0; i < 300; ++i) {
                System::Log::info("worker", "thread %d line %d", t, i);
            }
            --running;
        });
    }
    int ticks = 0;
    // Goes on for at least three ticks even if the writers finish first. The checks inside are
    // EXPECT, as leaving the test with unjoined threads would end the program.
    while (running.load() > 0 || ticks < 3) {
        view().onTimer();
        EXPECT_LE(view().total, 100);
        EXPECT_LE(view().copyVisibleLines().size(), static_cast<std::size_t>(view().page));
        ++ticks;
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // Lines may have come after the last tick of the loop; with the writers joined, one more tick
    // catches up for good.
    view().onTimer();
    EXPECT_EQ(view().total, 100);
    EXPECT_EQ(view().position, 100 - view().page);
    EXPECT_EQ(view().lastCounter, logger().getLineCounter());
}

}  // namespace
