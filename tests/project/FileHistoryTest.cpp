/*
 * Tests the recent-project list, the backup list and the automatic backup, the file-based cases in
 * a folder of their own. The list cases check how push, trim, load and save change files; the
 * timer and tick cases follow the backup from startTimer through tick to a written file. Time is
 * simulated: the loop hook is replaced, so ticks come from the test, and playback and output are
 * flags read through the project hooks. The edit counter and the exception flag are global, so the
 * backup fixture takes the counter's current value as its baseline and clears the flag afterwards.
 */
#include "project/FileHistory.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "EditFixture.h"
#include "FileText.h"
#include "core/ApplicationState.h"
#include "core/CoreHooks.h"
#include "core/FileName.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "project/ProjectHooks.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::wstring>;

// A list that remembers what trimming dropped, in the order it was dropped.
class RecordingHistory : public Edit::FileHistory {
public:
    // Trimming calls this for each dropped path; recording it instead lets the list be tested
    // without touching the disk.
    void removeFile(const std::wstring& path) override { removed.push_back(path); }
    Paths removed;
};

struct PushCase {
    const char* name;
    std::int32_t limit;
    Paths before;
    std::wstring pushed;
    Paths after;
    Paths removed;
};

class FileHistoryPushTest : public testing::TestWithParam<PushCase> {};

TEST_P(FileHistoryPushTest, PutsThePathInFrontAndTrimsFromTheBack)
{
    const PushCase& c = GetParam();
    RecordingHistory history;
    history.limit = c.limit;
    history.files = c.before;
    history.push(c.pushed);
    EXPECT_EQ(history.files, c.after);
    EXPECT_EQ(history.removed, c.removed);
    EXPECT_EQ(history.getFileList(), c.after);
}

// The new path goes in front before dropping starts at the back. With limit 0, a and b plus the
// pushed c give c, a, b, and the drops are b, a, c. A negative limit behaves as 0. Paths are
// compared with their case, and a path ending in a separator has no file name and is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, FileHistoryPushTest,
    testing::Values(
        PushCase{"new_path_first", 10, {L"/p/a.vnp2", L"/p/b.vnp2"}, L"/p/c.vnp2",
                 {L"/p/c.vnp2", L"/p/a.vnp2", L"/p/b.vnp2"}, {}},
        PushCase{"duplicate_moves_to_front", 10, {L"/p/a.vnp2", L"/p/b.vnp2", L"/p/c.vnp2"}, L"/p/c.vnp2",
                 {L"/p/c.vnp2", L"/p/a.vnp2", L"/p/b.vnp2"}, {}},
        PushCase{"every_duplicate_goes", 10, {L"/p/a.vnp2", L"/p/b.vnp2", L"/p/a.vnp2"}, L"/p/a.vnp2",
                 {L"/p/a.vnp2", L"/p/b.vnp2"}, {}},
        PushCase{"other_case_is_another_path", 10, {L"/p/A.vnp2"}, L"/p/a.vnp2", {L"/p/a.vnp2", L"/p/A.vnp2"}, {}},
        PushCase{"fourth_push_drops_the_oldest", 3, {L"/p/c.vnp2", L"/p/b.vnp2", L"/p/a.vnp2"}, L"/p/d.vnp2",
                 {L"/p/d.vnp2", L"/p/c.vnp2", L"/p/b.vnp2"}, {L"/p/a.vnp2"}},
        // Nothing happens at all, not even the trim of a list over its limit.
        PushCase{"no_file_name_changes_nothing", 1, {L"/p/a.vnp2", L"/p/b.vnp2"}, L"/p/", {L"/p/a.vnp2", L"/p/b.vnp2"},
                 {}},
        PushCase{"empty_path_changes_nothing", 1, {L"/p/a.vnp2", L"/p/b.vnp2"}, L"", {L"/p/a.vnp2", L"/p/b.vnp2"},
                 {}},
        PushCase{"limit_zero_empties", 0, {L"/p/a.vnp2", L"/p/b.vnp2"}, L"/p/c.vnp2", {},
                 {L"/p/b.vnp2", L"/p/a.vnp2", L"/p/c.vnp2"}},
        PushCase{"negative_limit_keeps_nothing", -5, {L"/p/a.vnp2"}, L"/p/c.vnp2", {},
                 {L"/p/a.vnp2", L"/p/c.vnp2"}}),
    [](const testing::TestParamInfo<PushCase>& info) { return std::string(info.param.name); });

// One file, one spelling: "." parts and doubled separators go, ".." stays.
TEST(FileHistory, ListedPathsDropDotsAndDoubledSeparators)
{
    // Each pair is a path and its listed form. Dropping a/.. could name another file when a is a
    // symbolic link, which the text alone cannot tell. A trailing separator stays, so /p/./ gives
    // /p/.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"/a//b/./c.vnp2", L"/a/b/c.vnp2"}, {L"./a.vnp2", L"a.vnp2"},   {L"a/../b.vnp2", L"a/../b.vnp2"},
        {L"//x.vnp2", L"/x.vnp2"},           {L"/", L"/"},              {L"", L""},
        {L"/p/dir/", L"/p/dir/"},            {L"/p/./", L"/p/"},        {L"/ユーザー/./作品.vnp2", L"/ユーザー/作品.vnp2"},
    };
    for (const auto& [path, listed] : cases) {
        EXPECT_EQ(Edit::listedPath(path), listed) << System::wideToUtf8(path);
    }
}

TEST(FileHistory, GetFileAnswersEmptyOutsideTheList)
{
    RecordingHistory history;
    history.files = {L"/p/a.vnp2", L"/p/b.vnp2"};
    EXPECT_EQ(history.getFile(0), L"/p/a.vnp2");
    EXPECT_EQ(history.getFile(1), L"/p/b.vnp2");
    EXPECT_EQ(history.getFile(2), L"");
    EXPECT_EQ(history.getFile(-1), L"");
    // Of two paths one may stay, so trim drops the last, b, and hands it to removeFile.
    history.limit = 1;
    history.trim();
    EXPECT_EQ(history.files, Paths{L"/p/a.vnp2"});
    EXPECT_EQ(history.removed, Paths{L"/p/b.vnp2"});
}

// A data folder of its own, made the program's; the edit service of the
// fixture supplies the settings and the save.
class HistoryFolderTest : public Fixture::EditTest {
protected:
    // Expanding %Backup% has to come after resetVariableList, or it would give the folder under
    // the previous root. The base fixture is constructed earlier, so the edit service exists
    // before the root moves here.
    HistoryFolderTest()
    {
        static int counter = 0;
        root = fs::path(std::getenv("QV_TEST_TMP")) / ("history" + std::to_string(counter++));
        fs::create_directories(root / "data");
        System::FileName::resetVariableList(root.wstring());
        backupFolder = fs::path(System::wideToUtf8(System::FileName::expandedPath(L"%Backup%")));
        historyFile = root / "data" / "history.ini";
    }
    ~HistoryFolderTest() override { System::FileName::resetVariableList(); }

    std::wstring backupPath(const std::string& name) const
    {
        return System::utf8ToWide((backupFolder / name).string());
    }

    // The backup files on disk, by name.
    std::vector<std::string> backupFiles() const
    {
        std::vector<std::string> names;
        // Directory iteration has no defined order, so the names are sorted here and expected
        // lists have to be sorted as well. Folders are not filtered out.
        for (const auto& entry : fs::directory_iterator(backupFolder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    fs::path backupFolder;
    fs::path historyFile;
};

struct HistoryFileCase {
    const char* name;
    std::string text;  // empty: no file
    Paths expected;
};

class HistoryFileReadTest : public HistoryFolderTest, public testing::WithParamInterface<HistoryFileCase> {};

TEST_P(HistoryFileReadTest, ReadsNumberedKeysInOrder)
{
    const HistoryFileCase& c = GetParam();
    if (!c.text.empty()) {
        TestSupport::writeText(historyFile, c.text);
    }
    Edit::ProjectHistory history;
    // An entry from before the load. No case expects it, so each one also shows that load replaces
    // the list, even when the file is missing.
    history.files = {L"/left/over.vnp2"};
    history.load();
    EXPECT_EQ(history.files, c.expected);
}

// Builds a history file with keys 1 to last; the closing CR LF lets a case append further lines to
// the same section.
std::string keysUpTo(int last)
{
    std::string text = "[project]\r\n";
    for (int i = 1; i <= last; ++i) {
        text += std::to_string(i) + "=/p/" + std::to_string(i) + ".vnp2\r\n";
    }
    return text;
}

Paths pathsUpTo(int last)
{
    Paths paths;
    for (int i = 1; i <= last; ++i) {
        paths.push_back(L"/p/" + std::to_wstring(i) + L".vnp2");
    }
    return paths;
}

// Keys count by exact spelling, 1 to 100 without padding or spaces, and are taken in number order.
// A value that is not valid UTF-8 ends the reading: with it at key 2, key 1 stays and key 3 is
// lost. An empty value or a gap is merely skipped. Repeats are found on the listed form, so
// /p//b.vnp2 equals /p/b.vnp2, while /p/../p/a.vnp2 remains a separate entry.
INSTANTIATE_TEST_SUITE_P(
    Table, HistoryFileReadTest,
    testing::Values(
        HistoryFileCase{"missing_file", "", {}},
        HistoryFileCase{"keys_1_2_5", "[project]\r\n1=/p/a.vnp2\r\n2=/p/b.vnp2\r\n5=/p/e.vnp2\r\n",
                        {L"/p/a.vnp2", L"/p/b.vnp2", L"/p/e.vnp2"}},
        HistoryFileCase{"number_order_not_line_order", "[project]\n3=/p/c.vnp2\n1=/p/a.vnp2\n",
                        {L"/p/a.vnp2", L"/p/c.vnp2"}},
        HistoryFileCase{"keys_above_100_ignored", keysUpTo(101) + "1000=/p/x.vnp2\r\n", pathsUpTo(100)},
        HistoryFileCase{"other_key_names_ignored", "[project]\r\n01=/p/z.vnp2\r\n 2=/p/y.vnp2\r\n0=/p/x.vnp2\r\n"
                                                   "-1=/p/w.vnp2\r\n2=/p/b.vnp2\r\n",
                        {L"/p/b.vnp2"}},
        HistoryFileCase{"utf8_paths", "[project]\r\n1=/home/ユーザー/作品.vnp2\r\n", {L"/home/ユーザー/作品.vnp2"}},
        HistoryFileCase{"invalid_utf8_ends_the_reading",
                        "[project]\r\n1=/p/a.vnp2\r\n2=/p/\xFF.vnp2\r\n3=/p/c.vnp2\r\n", {L"/p/a.vnp2"}},
        HistoryFileCase{"overlong_utf8_ends_the_reading", "[project]\r\n1=/p/\xC0\xAF.vnp2\r\n2=/p/b.vnp2\r\n", {}},
        HistoryFileCase{"empty_value_passed_over", "[project]\r\n1=\r\n2=/p/b.vnp2\r\n", {L"/p/b.vnp2"}},
        HistoryFileCase{"other_sections_ignored", "[recent]\r\n1=/p/r.vnp2\r\n[project]\r\n2=/p/b.vnp2\r\n",
                        {L"/p/b.vnp2"}},
        HistoryFileCase{"no_project_section", "[Project]\r\n1=/p/a.vnp2\r\n", {}},
        HistoryFileCase{"repeats_listed_once_where_first",
                        "[project]\r\n1=/p/a.vnp2\r\n2=/p/b.vnp2\r\n3=/p/a.vnp2\r\n4=/p//b.vnp2\r\n"
                        "5=/p/./a.vnp2\r\n6=/p/../p/a.vnp2\r\n7=/p/b.vnp2\r\n",
                        {L"/p/a.vnp2", L"/p/b.vnp2", L"/p/../p/a.vnp2"}}),
    [](const testing::TestParamInfo<HistoryFileCase>& info) { return std::string(info.param.name); });

TEST_F(HistoryFolderTest, HistorySaveWritesNumberedKeysAndReadsBack)
{
    Edit::ProjectHistory history;
    history.files = {L"/home/ユーザー/作品.vnp2", L"/p/b.vnp2"};
    history.save();
    // The exact text fixes the format: numbers from 1 in list order, CR LF line ends and UTF-8
    // paths.
    EXPECT_EQ(TestSupport::readText(historyFile), "[project]\r\n1=/home/ユーザー/作品.vnp2\r\n2=/p/b.vnp2\r\n");
    const Paths saved = history.files;
    history.files.clear();
    history.load();
    EXPECT_EQ(history.files, saved);

    // An empty list still writes the section line, which replaces the old entries.
    history.files.clear();
    history.save();
    EXPECT_EQ(TestSupport::readText(historyFile), "[project]\r\n");

    // A path the file cannot hold is left out; the rest keep consecutive numbers.
    history.files = {L"/p/a.vnp2", L"/p/line\nbreak.vnp2", L"/p/c.vnp2"};
    // Key 2 goes to c.vnp2 although it is third in the list; a line break inside a value would
    // split it over two lines of the file.
    history.save();
    EXPECT_EQ(TestSupport::readText(historyFile), "[project]\r\n1=/p/a.vnp2\r\n2=/p/c.vnp2\r\n");
}

TEST_F(HistoryFolderTest, HistorySaveFailureIsSilentAndKeepsNothingHalfWritten)
{
    // A folder in the file's place makes both writing and reading fail, whatever user runs the
    // test.
    fs::create_directories(historyFile);
    Edit::ProjectHistory history;
    history.files = {L"/p/a.vnp2"};
    EXPECT_NO_THROW(history.save());
    EXPECT_TRUE(fs::is_directory(historyFile));
    EXPECT_NO_THROW(history.load());
    EXPECT_TRUE(history.files.empty());
}

TEST_F(HistoryFolderTest, BackupScanTakesOnlyBackupNames)
{
    struct Name {
        const char* name;
        bool backup;
    };
    // The prefix and the extension are compared with their case, and nothing may precede or follow
    // the pattern. The date has three numbers and the time four. Their digit counts are free, as
    // 12345-1-2_3-4-5-6 shows, but a missing part or a letter among the digits rules the name out.
    const Name names[] = {
        {"AutoBackup_2024-01-02_03-04-05-006.vnp2", true},
        {"ExceptionBackup_2024-01-02_03-04-05-007.vnp2", true},
        {"AutoBackup_12345-1-2_3-4-5-6.vnp2", true},
        {"autobackup_2024-01-02_03-04-05-006.vnp2", false},
        {"AutoBackup_1.vnp2", false},
        {"project.vnp2", false},
        {"AutoBackup_2024-01-02_03-04-05.vnp2", false},
        {"AutoBackup_2024-01-02_03-04-05-006.VNP2", false},
        {"AutoBackup_2024-01-02_03-04-05-006.vnp2.bak", false},
        {"AutoBackup_2024-01-02_03-04-05-006.vnp", false},
        {"OtherBackup_2024-01-02_03-04-05-006.vnp2", false},
        {"xAutoBackup_2024-01-02_03-04-05-006.vnp2", false},
        {"AutoBackup_2024-01-02_03-04-05-0a6.vnp2", false},
    };
    Paths expected;
    for (const auto& entry : names) {
        TestSupport::writeText(backupFolder / entry.name, "x");
        if (entry.backup) {
            expected.push_back(backupPath(entry.name));
        }
    }
    // A folder under a backup's name is not a backup.
    fs::create_directories(backupFolder / "ExceptionBackup_2030-01-02_03-04-05-006.vnp2");

    Edit::BackupHistory backups(edit);
    backups.files = {L"/left/over.vnp2"};
    backups.load();
    auto found = backups.files;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

// The listing orders names by their upper-cased text, which puts every
// automatic backup before every exception backup: the list must go by time.
TEST_F(HistoryFolderTest, BackupsAreOrderedByTimeSoTrimmingKeepsTheNewest)
{
    const std::vector<std::string> newestFirst = {
        "ExceptionBackup_2025-01-01_00-00-00-000.vnp2",
        "AutoBackup_2024-10-01_00-00-00-000.vnp2",
        "AutoBackup_2024-09-30_23-59-59-999.vnp2",
        "ExceptionBackup_2024-09-30_23-59-59-100.vnp2",
        "AutoBackup_2024-09-30_23-59-59-099.vnp2",
        "ExceptionBackup_2024-09-30_09-00-00-000.vnp2",
        "AutoBackup_2023-12-31_23-59-59-999.vnp2",
    };
    // Written in an order different from that of the names, so file times cannot produce the
    // expected list: the newest name is written third. Three names share one second, 23-59-59 on
    // 2024-09-30, and differ in their milliseconds, 999, 100 and 099.
    std::vector<std::string> shuffled = {newestFirst[3], newestFirst[6], newestFirst[0], newestFirst[4],
                                         newestFirst[1], newestFirst[5], newestFirst[2]};
    for (const auto& name : shuffled) {
        TestSupport::writeText(backupFolder / name, "x");
    }

    Edit::BackupHistory backups(edit);
    backups.load();
    Paths expected;
    for (const auto& name : newestFirst) {
        expected.push_back(backupPath(name));
    }
    EXPECT_EQ(backups.files, expected);

    // Seven files against a limit of 3: trim takes the four oldest off the list and deletes them
    // from the disk.
    backups.limit = 3;
    backups.trim();
    expected.resize(3);
    EXPECT_EQ(backups.files, expected);
    std::vector<std::string> kept(newestFirst.begin(), newestFirst.begin() + 3);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(backupFiles(), kept);
}

TEST_F(HistoryFolderTest, ListFilesOfPatternGivesFilesWithFullPaths)
{
    const fs::path figures(System::wideToUtf8(System::FileName::expandedPath(L"%Figure%")));
    // The extension matches without regard to case, so Moon.SVG is found, but the name has to end
    // there, so long.svgz is not. The folder named folder.svg is passed over.
    TestSupport::writeText(figures / "star.svg", "x");
    TestSupport::writeText(figures / "Moon.SVG", "x");
    TestSupport::writeText(figures / "long.svgz", "x");
    TestSupport::writeText(figures / "other.png", "x");
    fs::create_directories(figures / "folder.svg");

    auto found = Edit::listFilesOfPattern(L"%Figure%/*.svg");
    std::sort(found.begin(), found.end());
    const std::wstring folder = System::FileName::expandedPath(L"%Figure%");
    EXPECT_EQ(found, (Paths{folder + L"/Moon.SVG", folder + L"/star.svg"}));
    EXPECT_TRUE(Edit::listFilesOfPattern(L"%Figure%/missing/*.svg").empty());
}

// The minute timer: ticks are fired by the test through the loop's hook.
class BackupTimerTest : public HistoryFolderTest {
protected:
    BackupTimerTest()
    {
        // Takes the place of the event loop: it notes the descriptor and keeps the callback in
        // fire, so nothing runs until a test calls it. Returning true reports the handle as
        // accepted.
        coreHooks->addLoopHandle = [this](Sync::WaitHandle handle, std::function<void()> callback) {
            added.push_back(handle.fd);
            fire = std::move(callback);
            return true;
        };
        coreHooks->removeLoopHandle = [this](Sync::WaitHandle handle) { removed.push_back(handle.fd); };
    }

    void setBackupSettings(std::int32_t autoBackup, std::int32_t interval, std::int32_t fileMax)
    {
        edit.settings.autoBackup = autoBackup;
        edit.settings.autoBackupInterval = interval;
        edit.settings.autoBackupFileMax = fileMax;
    }

    System::ScopedHooks<System::CoreHooks> coreHooks{System::coreHooks()};
    std::vector<int> added;
    std::vector<int> removed;
    std::function<void()> fire;
};

struct TimerCase {
    const char* name;
    std::int32_t autoBackup;
    std::int32_t interval;
    std::int32_t fileMax;
    bool runs;
};

class BackupTimerSettingsTest : public BackupTimerTest, public testing::WithParamInterface<TimerCase> {};

TEST_P(BackupTimerSettingsTest, StartsOrStopsTheMinuteTimer)
{
    const TimerCase& c = GetParam();
    auto& backups = edit.backupHistory;
    // Begins with a running timer, so each case shows what a second startTimer does to it: keep it
    // or stop it.
    setBackupSettings(1, 5, 3);
    backups.startTimer();
    ASSERT_NE(backups.timer.getId(), 0u);
    ASSERT_EQ(added.size(), 1u);
    // The timer is a real timerfd, so its period can be read back from the descriptor. It is 60
    // seconds although the interval setting is 5, because that setting counts ticks.
    itimerspec period{};
    ASSERT_EQ(timerfd_gettime(added[0], &period), 0);
    EXPECT_EQ(period.it_interval.tv_sec, 60);
    EXPECT_EQ(period.it_interval.tv_nsec, 0);
    const auto id = backups.timer.getId();

    // A marker: when the timer keeps running, the second start sets the count back to 0, while
    // stopping it leaves the 7 untouched.
    backups.minuteCount = 7;
    setBackupSettings(c.autoBackup, c.interval, c.fileMax);
    backups.startTimer();
    if (c.runs) {
        EXPECT_EQ(backups.timer.getId(), id);
        EXPECT_EQ(added.size(), 1u);
        EXPECT_TRUE(removed.empty());
        EXPECT_EQ(backups.minuteCount, 0);
        // The timer's callback is the minute tick; nothing is edited, so it only counts.
        backups.lastEditCount = Edit::editCounter.load();
        fire();
        EXPECT_EQ(backups.minuteCount, 1);
        System::Timer::dispatch(id);
        EXPECT_EQ(backups.minuteCount, 2);
    } else {
        EXPECT_EQ(backups.timer.getId(), 0u);
        // The descriptor handed to the loop is taken back, and a late dispatch for the old id no
        // longer reaches the tick.
        EXPECT_EQ(removed, added);
        System::Timer::dispatch(id);
        EXPECT_EQ(backups.minuteCount, 7);
    }
    backups.stopTimer();
    EXPECT_EQ(backups.timer.getId(), 0u);
}

// The timer runs when all three settings allow it: autoBackup is non-zero, and both the interval
// and the file maximum are above zero.
INSTANTIATE_TEST_SUITE_P(Table, BackupTimerSettingsTest,
                         testing::Values(TimerCase{"on", 1, 5, 3, true}, TimerCase{"any_non_zero_is_on", 2, 1, 1, true},
                                         TimerCase{"off", 0, 5, 3, false},
                                         TimerCase{"interval_zero", 1, 0, 3, false},
                                         TimerCase{"interval_negative", 1, -1, 3, false},
                                         TimerCase{"file_max_zero", 1, 5, 0, false},
                                         TimerCase{"file_max_negative", 1, 5, -1, false}),
                         [](const testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST_F(BackupTimerTest, WithoutALoopThereIsNoTimerAndNoError)
{
    // Without a loop nothing could serve the timer, so startTimer leaves it unset instead of
    // throwing.
    coreHooks->addLoopHandle = nullptr;
    setBackupSettings(1, 5, 3);
    EXPECT_NO_THROW(edit.backupHistory.startTimer());
    EXPECT_EQ(edit.backupHistory.timer.getId(), 0u);
}

// The automatic backup's state as after a backup of the current project, with
// an interval of five ticks and three files at most; the player and the output
// are the test's.
class BackupRunTest : public HistoryFolderTest {
protected:
    BackupRunTest()
    {
        // The hooks read the members at call time, so a test switches playback or output by
        // setting a flag.
        hooks->isPlaying = [this] { return playing; };
        hooks->isOutputRunning = [this] { return outputRunning; };
        edit.settings.autoBackup = 1;
        edit.settings.autoBackupInterval = 5;
        edit.settings.autoBackupFileMax = 3;
        // As the start-up sets it from the settings.
        edit.backupHistory.limit = 3;
        // The counter runs on across tests; taking its value now means nothing counts as edited at
        // the start.
        edit.backupHistory.lastEditCount = Edit::editCounter.load();
    }
    // The flag is global; left set by the case of a failed program, it would hold back the backups
    // of later tests.
    ~BackupRunTest() override { System::applicationExceptionOccurred = false; }

    System::ScopedHooks<Edit::ProjectHooks> hooks{Edit::projectHooks()};
    bool playing = false;
    bool outputRunning = false;
};

// Steps: 'e' an edit, 't' a minute tick, 'P' / 'p' playback starts / stops
// (its stop asks for the backup), 'O' / 'o' a file output starts / ends,
// 'f' the program fails. Marks: 'B' where a backup is written, '.' elsewhere.
struct TickCase {
    const char* name;
    std::string steps;
    std::string marks;
};

class BackupTickTest : public BackupRunTest, public testing::WithParamInterface<TickCase> {};

std::string repeated(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

TEST_P(BackupTickTest, BacksUpWhenDueAndEdited)
{
    const TickCase& c = GetParam();
    ASSERT_EQ(c.steps.size(), c.marks.size());
    auto& backups = edit.backupHistory;
    std::string marks;
    std::vector<std::string> written;
    for (const char step : c.steps) {
        // Backups a millisecond apart have different names.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // A backup puts its new name into the list, so a changed list marks a backup even when the
        // limit keeps the size at three.
        const Paths before = backups.files;
        switch (step) {
        case 'e':
            Edit::beginEdit();
            break;
        case 't':
            backups.tick();
            break;
        case 'P':
            playing = true;
            break;
        case 'p':
            // Cleared first, so the hook already answers that playback has stopped when the backup
            // is asked for.
            playing = false;
            backups.autoBackupProject();
            break;
        case 'O':
            outputRunning = true;
            break;
        case 'o':
            outputRunning = false;
            break;
        case 'f':
            System::applicationExceptionOccurred = true;
            break;
        default:
            FAIL() << "unknown step " << step;
        }
        const bool wrote = backups.files != before;
        marks += wrote ? 'B' : '.';
        if (wrote) {
            const fs::path made(System::wideToUtf8(backups.files.front()));
            EXPECT_TRUE(fs::exists(made)) << made;
            EXPECT_EQ(made.parent_path(), backupFolder);
            written.push_back(made.filename().string());
            // A backup restarts the interval and makes the current edit count the new baseline.
            EXPECT_EQ(backups.minuteCount, 0);
            EXPECT_EQ(backups.lastEditCount, Edit::editCounter.load());
        }
    }
    EXPECT_EQ(marks, c.marks);
    // The oldest beyond three are gone from the list and the disk.
    std::vector<std::string> kept(written.size() > 3 ? written.end() - 3 : written.begin(), written.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(backupFiles(), kept);
    EXPECT_EQ(backups.files.size(), kept.size());
}

// Steps and marks line up one to one. In the first case the fifth t is step 10, so each run of ten
// ends in B, and 42 steps give four backups with two steps left over. In ettttPttp the fifth tick
// falls within playback and the backup waits for p. In ettttOttot it waits for the tick after o,
// as the end of an output asks for nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, BackupTickTest,
    testing::Values(
        TickCase{"continuous_editing_every_five_ticks", repeated("et", 21),
                 repeated(".........B", 4) + ".."},
        TickCase{"nothing_edited_nothing_written", "tttttttttt", ".........."},
        TickCase{"idle_ticks_count_so_a_late_edit_goes_at_the_next_tick", "ettttttttttet", ".....B......B"},
        TickCase{"the_interval_counts_from_the_last_backup", "etttttettttt", ".....B.....B"},
        TickCase{"not_during_playback_but_at_its_stop", "ettttPttp", "........B"},
        TickCase{"a_stop_with_nothing_due_writes_nothing", "ettPp", "....."},
        TickCase{"not_during_output", "ettttOttot", ".........B"},
        TickCase{"never_after_a_failure", "efttttttt", "........."}),
    [](const testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

// A backup that cannot be written must not push its name, which would trim away
// a good older backup. The folder's mode holds only for an ordinary user, so
// the case runs in a child that has become one.
TEST_F(BackupRunTest, FailedBackupPushesAndDeletesNothing)
{
    const std::vector<std::string> old = {
        "AutoBackup_2020-01-03_00-00-00-000.vnp2",
        "AutoBackup_2020-01-02_00-00-00-000.vnp2",
        "ExceptionBackup_2020-01-01_00-00-00-000.vnp2",
    };
    for (const auto& name : old) {
        TestSupport::writeText(backupFolder / name, "x");
    }
    auto& backups = edit.backupHistory;
    backups.load();
    // Three listed files fill the limit of 3, so a wrongly pushed name would show as the loss of
    // the oldest.
    ASSERT_EQ(backups.files.size(), 3u);
    const Paths listed = backups.files;
    std::vector<std::string> onDisk = backupFiles();

    // The child's user must reach the folder through the test's private one.
    const fs::path top(std::getenv("QV_TEST_TMP"));
    // Execute permission on a folder is what lets another user pass through it.
    fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(backupFolder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Each check returns a code of its own, so the value compared in the parent tells which step
    // failed.
    const int code = TestSupport::runChild([&] {
        if (geteuid() == 0) {
            // Groups go first: once the user id is given up, the process may no longer change
            // them.
            if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                setresuid(65534, 65534, 65534) != 0) {
                return 10;
            }
        }
        // Makes sure the folder really refuses writing; otherwise the ticks below would succeed
        // and the case would test nothing.
        if (access(backupFolder.c_str(), W_OK) == 0) {
            return 11;
        }
        // One edit and five ticks make a backup due exactly at the fifth, as the interval is 5.
        Edit::beginEdit();
        for (int i = 0; i < 5; ++i) {
            backups.tick();
        }
        if (backups.files != listed) {
            return 12;
        }
        if (backupFiles() != onDisk) {
            return 13;
        }
        // The failed attempt still counts: the next waits for an edit and the interval.
        if (backups.minuteCount != 0 || backups.lastEditCount != Edit::editCounter.load()) {
            return 14;
        }
        // A file that cannot be deleted leaves the list all the same.
        backups.limit = 2;
        backups.trim();
        if (backups.files.size() != 2 || backupFiles() != onDisk) {
            return 15;
        }
        return 0;
    });
    fs::permissions(backupFolder, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(backupFiles(), onDisk);
}

}  // namespace
