/*
 * Runs a real System::Logger against a folder made for each test and checks what arrives in its
 * sinks: the view list, the log files and the debugger output. Lines go in through the System::Log
 * front ends, which reach the logger for as long as it lives; results are read back from
 * getViewList, newest entry first, and from the files on disk. The later tests add threads that
 * write, read or outlive the logger, and then hold the view list under getMutex. Colours and the
 * saved settings section are checked last.
 */
#include "core/Logger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/GuiApplication.h"
#include "FileText.h"

namespace {

using TestSupport::readText;
using TestSupport::writeText;

namespace fs = std::filesystem;

// Gives each test its own install folder with the log folder beneath it. Loggers are locals of the
// test bodies, so they are gone before TearDown resets the variables.
class LoggerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Numbers the folders within one process, so that one test does not find the log files of
        // another.
        static int counter = 0;
        const char* tmp = std::getenv("QV_TEST_TMP");
        install = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / ("logger" + std::to_string(counter++));
        logFolder = install / "data" / "Log";
        fs::create_directories(install / "data");
        System::FileName::resetVariableList(install.wstring());
        // Defines the variables and creates the log folder.
        System::FileName::expandedPath(L"%Log%");
    }

    void TearDown() override { System::FileName::resetVariableList(); }

    // Returns the folder's entries sorted by path, or nothing if the folder is missing or is a
    // plain file. Log names carry the date from year down to millisecond, so name order is also
    // age order and the last log is the newest.
    std::vector<fs::path> logFiles() const
    {
        std::vector<fs::path> files;
        if (fs::is_directory(logFolder)) {
            for (const auto& entry : fs::directory_iterator(logFolder)) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path install, logFolder;
};

TEST_F(LoggerTest, DefaultThresholdsSendEachTypeToItsSinks)
{
    System::Logger logger;
    const std::uint32_t start = logger.getLineCounter();
    // The counter starts at 1 and goes up by one for each entry added to the view.
    EXPECT_EQ(start, 1u);
    System::Log::verbose("src", "verbose");
    System::Log::info("src", "info");
    System::Log::script(L"script.anm2", "script");
    System::Log::write(&System::Log::PLUGIN, L"Plugin::x", L"plugin");
    System::Log::warn("src", "warn");
    EXPECT_TRUE(logFiles().empty());  // no file until an ERROR line
    System::Log::error("src", "error %d", 4);

    auto& view = logger.getViewList();
    // Six lines were logged but VERBOSE, at level 1, is below the default view threshold. The
    // newest entry is at the front, so ERROR is at 0 and INFO at 4.
    ASSERT_EQ(view.size(), 5u);
    EXPECT_EQ(view[0].type, &System::Log::ERROR);
    EXPECT_EQ(view[4].type, &System::Log::INFO);
    EXPECT_EQ(logger.getLineCounter(), start + 5);
    const std::regex viewLine(R"(\[\d\d/\d\d \d\d:\d\d:\d\d\] \[ERROR\] \[src\] error 4)");
    EXPECT_TRUE(std::regex_match(view[0].text, viewLine)) << view[0].text;
    EXPECT_NE(view[3].text.find("[SCRIPT] [script.anm2] script"), std::string::npos) << view[3].text;

    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::regex name(R"(quelmo2_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3}\.log)");
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), name)) << files[0];
    const std::regex fileLine(R"(\[\d\d/\d\d \d\d:\d\d:\d\d\] \[ERROR\] \[src\] error 4\n)");
    // regex_match must cover the whole text, so this also shows that none of the five earlier
    // lines got into the file, and that a file line ends in a newline where a view entry does not.
    EXPECT_TRUE(std::regex_match(readText(files[0]), fileLine)) << readText(files[0]);
}

TEST_F(LoggerTest, ThresholdsChangedWhileRunningApplyToTheNextLine)
{
    System::Logger logger;
    // Level 0 switches a sink off rather than letting everything through; level 1 admits VERBOSE
    // and all above it.
    logger.viewLogLevel = 0;
    logger.fileLogLevel = 1;
    System::Log::verbose("src", "first");
    EXPECT_TRUE(logger.getViewList().empty());
    logger.fileLogLevel = 0;
    // At 4 the view takes ERROR only, so of the next two lines just "third" is stored, while the
    // file, now off, gets neither.
    logger.viewLogLevel = 4;
    System::Log::warn("src", "second");
    System::Log::error("src", "third");
    ASSERT_EQ(logger.getViewList().size(), 1u);
    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string text = readText(files[0]);
    EXPECT_NE(text.find("[VERBOSE] [src] first\n"), std::string::npos);
    EXPECT_EQ(text.find("third"), std::string::npos);
}

TEST_F(LoggerTest, TwoLineAndEmptyMessages)
{
    System::Logger logger;
    const auto before = logger.getLineCounter();
    // Each part becomes an entry of its own. The second is put in front of the first and has no
    // time, type or source prefix, and the counter rises by two.
    System::Log::info("src", "one\ntwo");
    auto& view = logger.getViewList();
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[0].text, "two");
    EXPECT_NE(view[1].text.find("[INFO] [src] one"), std::string::npos);
    EXPECT_EQ(logger.getLineCounter(), before + 2);
    // An empty message still makes one entry, holding just the prefix. view refers to the live
    // list, so it shows the new size.
    System::Log::info("src", "%s", "");
    ASSERT_EQ(view.size(), 3u);
    EXPECT_NE(view[0].text.find("[INFO] [src] "), std::string::npos);
}

TEST_F(LoggerTest, TheEntryPastMaxViewLinePushesOutTheOldest)
{
    System::Logger logger;
    for (int i = 0; i < 201; ++i) {
        System::Log::info("src", "line %d", i);
    }
    auto& view = logger.getViewList();
    ASSERT_EQ(view.size(), 200u);
    EXPECT_NE(view.front().text.find("line 200"), std::string::npos);
    EXPECT_NE(view.back().text.find("line 1"), std::string::npos);
    EXPECT_EQ(logger.getLineCounter(), 202u);
}

TEST_F(LoggerTest, SevenOlderLogsShrinkToFive)
{
    for (int day = 1; day <= 7; ++day) {
        writeText(logFolder / ("quelmo2_2020-01-0" + std::to_string(day) + "_10-00-00-000.log"), "old\n");
    }
    writeText(logFolder / "notes.txt", "kept");
    System::Logger logger;
    System::Log::error("src", "new");
    auto files = logFiles();
    // Five logs and notes.txt: the new log plus days 4 to 7, with days 1 to 3 deleted. The text
    // file is neither counted nor removed, and sorts first because 'n' comes before 'q'.
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(files[0].filename(), "notes.txt");
    EXPECT_EQ(files[1].filename(), "quelmo2_2020-01-04_10-00-00-000.log");
    EXPECT_EQ(files[4].filename(), "quelmo2_2020-01-07_10-00-00-000.log");
    EXPECT_NE(readText(files[5]).find("new"), std::string::npos);
}

TEST_F(LoggerTest, AFullFileRollsOverAndOnlyTheNewestStay)
{
    System::Logger logger;
    logger.maxFileSize = 4;
    logger.maxFileNum = 3;
    const std::string message(200, 'x');
    constexpr int kLines = 2000;
    for (int i = 0; i < kLines; ++i) {
        System::Log::error("src", "%d %s", i, message.c_str());
    }
    const auto files = logFiles();
    // At least one rollover must have happened, and no more than maxFileNum files may remain, the
    // one being written included.
    ASSERT_GE(files.size(), 2u);
    EXPECT_LE(files.size(), 3u);
    std::uintmax_t total = 0;
    for (const auto& file : files) {
        total += fs::file_size(file);
    }
    // Far less than was written: the oldest files went.
    EXPECT_LT(total, kLines * message.size() / 2);
    EXPECT_NE(readText(files.back()).find(std::to_string(kLines - 1) + " x"), std::string::npos);
}

TEST_F(LoggerTest, LongLineIsCutAt1023InEverySink)
{
    System::Logger logger;
    // Turns on the debugger sink, whose output arrives on stderr here, where the test can capture
    // it.
    logger.debuggerLogLevel = 1;
    const std::string message(2000, 'x');
    testing::internal::CaptureStderr();
    System::Log::error("src", "%s", message.c_str());
    const std::string debugger = testing::internal::GetCapturedStderr();
    // The limit covers the prefix too: the message, already cut to 1023, loses as many characters
    // again as the prefix takes up.
    EXPECT_EQ(debugger.size(), 1023u);
    EXPECT_EQ(debugger.back(), 'x');
    ASSERT_EQ(logger.getViewList().size(), 1u);
    EXPECT_EQ(logger.getViewList()[0].text.size(), 1023u);
    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    // The cut takes the closing newline as well, so the file holds the very same 1023 characters.
    EXPECT_EQ(readText(files[0]), debugger);
}

TEST_F(LoggerTest, LineLoggedFromInsideTheSinkIsDropped)
{
    // A file where the log folder should be: opening the log file fails, and
    // the file layer's error lines come back into the sink on the same thread.
    fs::remove_all(logFolder);
    writeText(logFolder, "in the way");
    System::Logger logger;
    System::Log::error("src", "first");
    auto& view = logger.getViewList();
    // The nested error lines are kept out of the view too, not just the file; otherwise there
    // would be more than one entry here.
    ASSERT_EQ(view.size(), 1u);
    EXPECT_NE(view[0].text.find("first"), std::string::npos);

    // The next line tries again and succeeds once the folder is back.
    fs::remove(logFolder);
    fs::create_directories(logFolder);
    System::Log::error("src", "second");
    ASSERT_EQ(logFiles().size(), 1u);
    EXPECT_NE(readText(logFiles()[0]).find("second"), std::string::npos);
}

TEST_F(LoggerTest, ManyThreadsLogWithoutLosingOrBlocking)
{
    System::Logger logger;
    // Raised well above the 4 * 500 = 2000 lines expected, so that trimming cannot be mistaken for
    // lost lines.
    logger.maxViewLine = 100000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                System::Log::info("worker", "thread %d line %d", t, i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Declared after the logger, so the lock is released before the logger is destroyed.
    std::lock_guard<std::mutex> lock(logger.getMutex());
    EXPECT_EQ(logger.getViewList().size(), 2000u);
    EXPECT_EQ(logger.getLineCounter(), 2001u);
}

// The log panel's reading while workers log: the counter without the lock, then the count and
// a page of lines under it, the store trimmed meanwhile. The counter never runs back and the
// store never outgrows its limit. (Built with ThreadSanitizer, this also shows the counter's
// read racing with nothing.)
TEST_F(LoggerTest, PanelReadsWhileWorkersLog)
{
    System::Logger logger;
    logger.maxViewLine = 50;
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 400; ++i) {
                // The line break makes two view entries out of each call, which is where the
                // factor 2 in the final count comes from: 1 + 3 * 400 * 2 = 2401.
                System::Log::info("worker", "thread %d line %d\nsecond part", t, i);
            }
        });
    }
    std::thread reader([&] {
        std::uint32_t last = logger.getLineCounter();
        while (!done.load()) {
            const std::uint32_t counter = logger.getLineCounter();
            EXPECT_GE(counter, last);
            last = counter;
            std::vector<System::Logger::ViewLine> page;
            // Held only to the end of this pass, so the writers get their turn between two reads.
            std::lock_guard<std::mutex> lock(logger.getMutex());
            const auto& store = logger.getViewList();
            // Has to hold at every moment the lock is free, so adding an entry and trimming the
            // list must happen under one lock.
            EXPECT_LE(store.size(), 50u);
            for (std::size_t i = 0; i < std::min<std::size_t>(store.size(), 20); ++i) {
                page.push_back(store[i]);
            }
        }
    });
    for (auto& writer : writers) {
        writer.join();
    }
    // Set only after the writers are joined, so the reader keeps going for as long as lines are
    // being added.
    done = true;
    reader.join();
    EXPECT_EQ(logger.getLineCounter(), 1u + 3 * 400 * 2);
    std::lock_guard<std::mutex> lock(logger.getMutex());
    EXPECT_EQ(logger.getViewList().size(), 50u);
}

TEST_F(LoggerTest, ReleaseRestoresTheDiscardingHandler)
{
    {
        System::Logger logger;
        System::Log::info("src", "while alive");
        EXPECT_EQ(logger.getViewList().size(), 1u);
    }
    // At the default thresholds an ERROR line would create a file, so an empty folder shows that
    // the line reached no logger.
    System::Log::error("src", "after release");
    EXPECT_TRUE(logFiles().empty());
}

// Workers keep logging while the logger is made and released again and again,
// as the start-up table does with its holder; no line may reach a released
// logger, and each logger in turn receives the workers' lines.
TEST_F(LoggerTest, WorkersLogWhileTheLoggerComesAndGoes)
{
    std::atomic<bool> stop{false};
    std::atomic<long> seen{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&stop, &seen, t] {
            for (long i = 0; !stop.load(); ++i) {
                System::Log::info("worker", "thread %d line %ld", t, i);
                // Only compares the pointer and never follows it, since the main thread may
                // release the logger at any moment.
                if (System::Singleton<System::Logger>::getInstance() != nullptr) {
                    seen.fetch_add(1);
                }
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        // Creates the logger for this round and releases it at the end of the loop body, while the
        // workers are still logging.
        System::Singleton<System::Logger> holder;
        System::Logger* logger = System::Singleton<System::Logger>::getInstance();
        ASSERT_NE(logger, nullptr);
        for (;;) {
            std::lock_guard<std::mutex> lock(logger->getMutex());
            // From a start of 1, a counter above 3 means at least three worker entries have
            // arrived, so no round ends before its logger was really used. The lock is dropped on
            // each pass, and before the holder releases the logger.
            if (logger->getLineCounter() > 3) {
                break;
            }
        }
    }
    stop = true;
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(System::Singleton<System::Logger>::getInstance(), nullptr);
    EXPECT_EQ(System::Singleton<System::Logger>::getCount(), 0);
    EXPECT_GT(seen.load(), 0);
    EXPECT_TRUE(System::Log::handler.discarding());
    // The default thresholds send INFO lines to the view only, never to a file.
    EXPECT_TRUE(logFiles().empty());
}

TEST(ToRgbTest, RoundsHalfAwayAndClamps)
{
    EXPECT_EQ(System::toRGB(1.0f, 0.0f, 0.0f), 0xFF0000u);
    // 0.5 * 255 = 127.5 rounds up to 128, which is 0x80; 1.2 is held to FF and -1 to 00.
    EXPECT_EQ(System::toRGB(0.5f, 1.2f, -1.0f), 0x80FF00u);
    EXPECT_EQ(System::toRGB(0.0f, 0.0f, 1.0f / 255.0f), 0x000001u);
}

TEST_F(LoggerTest, ColoursComeFromStyleAndSectionGoesToTheStore)
{
    // LogError has eight digits, of which the first six give the colour 0xFF0000; LogWarn is left
    // out on purpose to reach the white fallback.
    writeText(install / "style.conf",
              "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=26\nListItemHeight=20\n"
              "[Color]\nLogError=ff000080\nLogInfo=336699\n");
    Platform::Ui::setDesktopFactsOverride(Platform::Ui::DesktopFacts{});
    // Declared outside the logger's scope, so the settings service is there before the logger and
    // still there after it, when the section is read.
    System::Singleton<Setting::SettingService> settings;
    {
        System::Logger logger;
        EXPECT_EQ(logger.getColor(&System::Log::ERROR), 0xFF0000u);
        EXPECT_EQ(logger.getColor(&System::Log::INFO), 0x336699u);
        EXPECT_EQ(logger.getColor(&System::Log::WARN), 0xFFFFFFu);  // missing: white
        logger.fileLogLevel = 3;
    }
    const auto section = Setting::getUserSettingStore()->getSection("Logger");
    // All six values are stored, not just the changed FileLogLevel: MaxFileSize and MaxViewLine
    // appear with their defaults.
    EXPECT_EQ(section.map().size(), 6u);
    EXPECT_EQ(section.findValue("FileLogLevel").text, "3");
    EXPECT_EQ(section.findValue("MaxFileSize").text, "16384");
    EXPECT_EQ(section.findValue("MaxViewLine").text, "200");
    // The override is not tied to this test's scope, so it has to be cleared by hand.
    Platform::Ui::setDesktopFactsOverride(std::nullopt);
}

}  // namespace
