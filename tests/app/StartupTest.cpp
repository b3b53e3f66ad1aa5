/*
 * Runs the application in-process and checks how it starts, fails, recovers, restarts and closes.
 * A Recorder set as the start-up observer notes the rows created and released, and can throw or
 * exit at a chosen row. The fixture catches message boxes and restart requests in vectors, so no
 * test waits for a user or launches a program. Each test sets a loop entry, which runs once the
 * services exist and posts work for the event loop; run() then returns and the records are
 * compared. Something in that work has to end the loop, be it a quit, a failure, a command, a
 * signal or a window close.
 */
#include "app/Application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "core/ApplicationState.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "dialog/ErrorBox.h"
#include "media/ImageBuffer.h"
#include "core/Singleton.h"
#include "platform/os/PosixFile.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/MessageBox.h"
#include "project/EditService.h"
#include "project/ProjectHooks.h"
#include "project/undo/UndoService.h"
#include "platform/ui/Window.h"
#include "window/WindowService.h"
#include "ChildProcess.h"
#include "QtApplication.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

namespace {

// The creation order start-up must follow, written out independently of the code.
const std::vector<std::string> kTable = {
    "Setting::SettingService",
    "MainThreadPriority",
    "System::Logger",
    "Translate::TranslateService",
    "Plugin::ModuleService",
    "Media::ImageService",
    "Media::Direct2DService",
    "Media::Direct3DService",
    "Media::XAudio2Service",
    "Resource::ResourceService",
    "Event::EventService",
    "Window::Shortcut",
    "Window::MouseCursor",
    "Window::WindowService",
    "Plugin::LogHandleList",
    "Plugin::ConfigHandleList",
    "Plugin::InputService",
    "Plugin::OutputService",
    "Plugin::ScriptService",
    "Plugin::FilterPluginService",
    "Plugin::ScriptModuleService",
    "Plugin::CommonPluginService",
    "Cache::CacheService",
    "Effect::EffectService",
    "Undo::UndoService",
    "Edit::EditService",
    "Render::RenderService",
    "Component::EditComponent",
    "Component::StatusComponent",
    "Component::SettingComponent",
    "Component::PreviewEditComponent",
    "Component::ScenePreviewComponent",
    "Component::EffectColorSettingComponent",
    "Component::EffectTimeSettingComponent",
    "Component::EffectTextSettingComponent",
    "Component::LayerSettingComponent",
    "Component::SceneListComponent",
    "Component::ObjectListComponent",
    "Component::HistogramComponent",
    "Component::ExplorerComponent(0)",
    "Component::LogComponent",
    "Component::SystemInfoComponent",
    "Menu::MainMenu",
};

// Reverse iterators do not convert to strings, so the braces pick the vector's range constructor
// and not a list of elements.
std::vector<std::string> reversed(std::vector<std::string> v)
{
    return {v.rbegin(), v.rend()};
}

// Uses the program's own variable expansion, so a test looks in the same data folder as the
// application under test.
std::filesystem::path dataFile(const wchar_t* name)
{
    return Platform::Os::toFileSystemPath(System::FileName::expandedPath(std::wstring(L"%AppData%/") + name));
}

// The recovery wrote one exception backup and its copy for the next start;
// both go, so that no later start in this process is asked to restore.
void expectRecoveryFilesAndRemove()
{
    const auto recover = Platform::Os::toFileSystemPath(System::FileName::expandedPath(L"%AppData%/recover.vnp2"));
    const auto folder = Platform::Os::toFileSystemPath(System::FileName::expandedPath(L"%Backup%"));
    const auto backups = Platform::Os::listFolder(folder, "ExceptionBackup_*.vnp2");
    // These are expectations and not assertions, so the removals below run even when a check
    // fails. A backup left behind would raise the count to 2 for the next caller.
    EXPECT_TRUE(std::filesystem::is_regular_file(recover));
    EXPECT_EQ(backups.size(), 1u);
    std::filesystem::remove(recover);
    for (const auto& backup : backups) {
        std::filesystem::remove(folder / backup.name);
    }
}

// Notes the order of start-up and shut-down, and can break off the start at a named row. The tests
// read its public fields after run() has returned.
class Recorder : public App::StartupObserver {
public:
    std::vector<std::string> created;
    std::vector<std::string> releasedRows;
    std::string failAt;
    std::string exitAt;

    // The throw and the exit come before the row is noted, so created holds only the rows that
    // came before the failing one.
    void creating(const std::string& row) override
    {
        if (row == failAt) {
            throw std::runtime_error("constructor failed in " + row);
        }
        // std::exit runs exit handlers and static destructors but does not unwind the stack, so
        // the services made so far get no orderly release from here.
        if (row == exitAt) {
            std::exit(5);
        }
        created.push_back(row);
    }
    void released(const std::string& row) override { releasedRows.push_back(row); }
};

class StartupTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestSupport::ensureQtApplication();
    }

    // The flags are process-wide and some tests leave them true, so each test starts by clearing
    // them. The sink answers OK to each box at once and keeps the request for later checks.
    void SetUp() override
    {
        System::applicationExceptionOccurred = false;
        System::applicationRestartRequested = false;
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& r) {
            boxes.push_back(r);
            return Platform::Ui::kResultOk;
        });
        application.setObserver(&recorder);
        // Takes the place of the real program start: it keeps the path and arguments and reports
        // success.
        application.setRestartStarter([this](const std::filesystem::path& p, const std::vector<std::string>& a) {
            restarts.push_back({p, a});
            return true;
        });
    }

    // The sink holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override { Platform::Ui::setMessageBoxSink({}); }

    // Declared before the application, which keeps a pointer to it, so it is destroyed after the
    // application.
    Recorder recorder;
    App::Application application;
    std::vector<Platform::Ui::MessageBoxRequest> boxes;
    std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> restarts;
};

TEST_F(StartupTest, CreatesInTableOrderAndReleasesInReverse)
{
    bool loopRan = false;
    application.setLoopEntry([&] {
        // The flag is set in a posted task and not in the loop entry itself, which shows that the
        // loop really handled a task before it ended.
        Platform::Ui::postTask([&] {
            loopRan = true;
            Platform::Ui::quitEventLoop();
        });
    });
    EXPECT_EQ(application.run(), 0);
    EXPECT_TRUE(loopRan);
    EXPECT_EQ(recorder.created, kTable);
    EXPECT_EQ(recorder.releasedRows, reversed(kTable));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(restarts.empty());
}

// The parameter is an index into kTable, naming the row whose creation fails.
class StartupFailureTest : public StartupTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(StartupFailureTest, ReleasesOnlyEarlierRowsThenShowsTheError)
{
    const std::size_t failing = GetParam();
    recorder.failAt = kTable[failing];
    bool loopRan = false;
    application.setLoopEntry([&] { loopRan = true; });

    EXPECT_NE(application.run(), 0);
    EXPECT_FALSE(loopRan);
    // For index 25 these are rows 0 to 24, ending with Undo::UndoService, and they must be
    // released from there back to Setting::SettingService. For index 0 both lists must be empty.
    const std::vector<std::string> before(kTable.begin(), kTable.begin() + static_cast<long>(failing));
    EXPECT_EQ(recorder.created, before);
    EXPECT_EQ(recorder.releasedRows, reversed(before));
    ASSERT_EQ(boxes.size(), 1u);
    // Widening character by character is enough here, as the row names are plain ASCII.
    EXPECT_EQ(boxes[0].text, L"constructor failed in " + std::wstring(kTable[failing].begin(), kTable[failing].end()));
    EXPECT_EQ(boxes[0].caption, L"Quelmo Vantor2 [2.0.0] : Application Exception");
    EXPECT_EQ(boxes[0].icon, Platform::Ui::MessageBoxIcon::Error);
    // Every service is gone, so the box has no owner.
    EXPECT_EQ(boxes[0].owner, nullptr);
}

// The first row, the edit service's row and the last row.
INSTANTIATE_TEST_SUITE_P(Rows, StartupFailureTest, testing::Values(0u, 25u, 42u));

// The toolkit ends the process with exit() when its display connection breaks, which can
// happen during the start too, while the workers made so far run: the process ends at once
// with status 1, never under destructors that end it with a fault or std::terminate.
TEST_F(StartupTest, AnExitDuringTheStartEndsTheProcessAtOnceWithStatusOne)
{
    for (const std::size_t row : {25u, 42u}) {
        SCOPED_TRACE(kTable[row]);
        recorder.exitAt = kTable[row];
        // Runs in a child process, as the exit would otherwise end the test program too. The
        // numbers tell the endings apart: a run that returns 0 gives 10, a plain exit from the
        // recorder gives 5, so 1 means the exit was caught on its way.
        const int status = TestSupport::runChild([this] { return application.run() + 10; });
        EXPECT_EQ(status, 1);
    }
}

TEST_F(StartupTest, HandlerExceptionShowsBoxOnceRecoversAndShutsDown)
{
    // Both tasks are queued before the loop handles the first, so the second is already waiting
    // when the first one fails.
    application.setLoopEntry([] {
        Platform::Ui::postTask([] { throw std::runtime_error("handler failed."); });
        // A second task must not show a second box: the loop is left at the first failure.
        Platform::Ui::postTask([] { throw std::runtime_error("second failure."); });
    });
    EXPECT_NE(application.run(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    // The exception's own text comes first, then the notice that the project is backed up and the
    // application ends.
    EXPECT_EQ(boxes[0].text, L"handler failed.\n\nプロジェクトをバックアップしてアプリケーションを終了します");
    EXPECT_EQ(boxes[0].caption, L"Quelmo Vantor2 [2.0.0] : Application Exception");
    // The services still stand at this point, so the box can belong to a window, unlike the one
    // for a failed start.
    EXPECT_NE(boxes[0].owner, nullptr);
    expectRecoveryFilesAndRemove();
    EXPECT_TRUE(System::applicationExceptionOccurred);
    // Recovery does not shorten the shut-down: all rows are still released in reverse order.
    EXPECT_EQ(recorder.releasedRows, reversed(kTable));
    EXPECT_TRUE(restarts.empty());
}

TEST_F(StartupTest, WorkerTaskFailureLeavesTheLoopIntoTheExceptionPath)
{
    application.setLoopEntry([] {
        auto& events = *System::Singleton<Event::EventService>::getInstance();
        // The exception is thrown on the worker and has to be carried over to the interface
        // thread. No quit is posted, so this failure alone can end the run.
        events.getWorker().postTask([] { throw std::runtime_error("task failed."); });
    });
    EXPECT_NE(application.run(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"task failed.\n\nプロジェクトをバックアップしてアプリケーションを終了します");
    EXPECT_EQ(boxes[0].caption, L"Quelmo Vantor2 [2.0.0] : Application Exception");
    expectRecoveryFilesAndRemove();
    EXPECT_TRUE(System::applicationExceptionOccurred);
    EXPECT_EQ(recorder.releasedRows, reversed(kTable));
}

// Posted from a worker thread, as workers report their failures: the error's
// text as it stands, the exception without the backup notice, and the loop goes on.
TEST_F(StartupTest, PostedErrorAndExceptionShowTheirTextsUnformatted)
{
    application.setLoopEntry([] {
        std::thread worker([] {
            // The inserted text has a "%d" of its own, which must come out as it is and not be
            // formatted a second time.
            EXPECT_TRUE(Dialog::postError(L"%s", L"100%d 読めません"));
            EXPECT_TRUE(Dialog::postException(std::runtime_error("worker 50% failed.")));
        });
        worker.join();
        // Joining the worker first means both reports are posted before the quit. The nested post
        // sends the loop round once more before it leaves.
        Platform::Ui::postTask([] { Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); }); });
    });
    EXPECT_EQ(application.run(), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"100%d 読めません");
    EXPECT_EQ(boxes[0].caption, L"Quelmo Vantor2");
    EXPECT_EQ(boxes[0].icon, Platform::Ui::MessageBoxIcon::Error);
    EXPECT_EQ(boxes[1].text, L"worker 50% failed.");
    EXPECT_EQ(boxes[1].caption, L"Quelmo Vantor2 [2.0.0] : Application Exception");
    // A reported exception is only shown; it does not mark the run as failed, which is why run()
    // gives 0 above.
    EXPECT_FALSE(System::applicationExceptionOccurred);
}

TEST_F(StartupTest, FrameSentFromAWorkerReachesTheClipboard)
{
    // Format 87 (BGRA), 3 × 2, default pitch.
    Media::ImageBuffer image(87, 3, 2, 0);
    // Each pixel's colour depends on its place: blue is 40 times x and green 100 times y. Pixel
    // (2, 1) thus has blue 80, green 100 and red 200, three different values, so swapped channels,
    // rows or columns would show up in the checks at the end.
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x) {
            // Rows are found through the pitch, which may be larger than the 12 bytes that three
            // pixels take.
            auto* p = image.pixels.data + y * image.pitch + x * 4;
            p[0] = static_cast<std::uint8_t>(40 * x);  // blue
            p[1] = static_cast<std::uint8_t>(100 * y);  // green
            p[2] = 200;                                // red
            p[3] = 255;
        }
    }
    bool sent = false;
    // Declared outside the loop entry because the thread outlives that call. It has to be joined
    // before it goes out of scope, since destroying a joinable std::thread ends the process.
    std::thread worker;
    application.setLoopEntry([&] {
        worker = std::thread([&] {
            // A send blocks this thread until the interface thread has run the command.
            Event::Payload<const Media::ImageBuffer*> payload(&image);
            // The payload lies on this thread's stack and only points to the image, which works
            // because the send returns after the command is done. For the same reason the quit
            // posted next cannot get ahead of the copy.
            sent = Event::sendEventCommand(Event::EventCommandType::SetClipboardImage, 0, &payload);
            Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); });
        });
    });
    EXPECT_EQ(application.run(), 0);
    worker.join();
    EXPECT_TRUE(sent);
    // Read after the services are gone, so the clipboard must hold its picture independently of
    // them.
    const QImage pasted = QGuiApplication::clipboard()->image();
    ASSERT_EQ(pasted.width(), 3);
    ASSERT_EQ(pasted.height(), 2);
    EXPECT_EQ(qRed(pasted.pixel(2, 1)), 200);
    EXPECT_EQ(qGreen(pasted.pixel(2, 1)), 100);
    EXPECT_EQ(qBlue(pasted.pixel(2, 1)), 80);
}

TEST_F(StartupTest, DroppedLanguageFileIsInstalledAndAnnouncedOverTheMainWindow)
{
    const auto dropped = std::filesystem::path(std::getenv("QV_TEST_TMP")) / "drop" / "French.vnl2";
    std::filesystem::create_directories(dropped.parent_path());
    // The key is the Japanese text of the success message itself. A box showing the French value
    // proves that the new language was already in force when the message was made.
    std::ofstream(dropped) << "[Message]\n言語ファイルを設定しました=Fichier de langue défini\n";
    std::filesystem::path installed;
    application.setLoopEntry([&] {
        auto& translate = *System::Singleton<Translate::TranslateService>::getInstance();
        translate.registerLanguageFile(System::utf8ToWide(dropped.string()));
        // Expanded while the application runs, then checked on disk after it has ended.
        installed = System::wideToUtf8(System::FileName::expandedPath(L"%Language%/French.vnl2"));
        EXPECT_EQ(translate.getLanguage(), L"French");
        Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); });
    });
    EXPECT_EQ(application.run(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Fichier de langue défini");
    EXPECT_EQ(boxes[0].caption, L"Quelmo Vantor2");
    EXPECT_EQ(boxes[0].icon, Platform::Ui::MessageBoxIcon::Information);
    EXPECT_NE(boxes[0].owner, nullptr);
    // The copy lands in the test's own data folder.
    EXPECT_TRUE(std::filesystem::exists(installed));
    // A search backwards from position 0 can match only at the very start, so a result of 0 means
    // the path begins with the test folder.
    EXPECT_EQ(installed.string().rfind(std::getenv("QV_TEST_TMP"), 0), 0u);
}

TEST_F(StartupTest, UnwritableDataFolderStartsWithOneWarningAndLeavesNothingBehind)
{
    const char* tmp = std::getenv("QV_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    // A regular file in the place of a parent folder makes creating anything below it fail,
    // whatever rights the user running the tests has.
    const std::filesystem::path blocker = std::filesystem::path(tmp) / "blocker";
    std::ofstream(blocker) << "a file where the data folder's parent should be";
    // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
    const std::string savedDataHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", (blocker / "xdg").c_str(), 1);
    // Makes the path variables be worked out anew from the changed environment; the same is needed
    // again once the old value is back.
    System::FileName::resetVariableList();

    application.setLoopEntry([] { Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); }); });
    const int status = application.run();

    // Put back before the checks, since a failing assertion leaves the test early and would pass
    // the blocked folder on to later tests.
    setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
    System::FileName::resetVariableList();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(recorder.releasedRows, reversed(kTable));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, Platform::Ui::MessageBoxIcon::Warning);
    // The warning has to name the very folder that could not be made.
    EXPECT_NE(boxes[0].text.find(Platform::Os::fromFileSystemPath(blocker / "xdg" / "quelmo2")), std::wstring::npos);
    EXPECT_NE(boxes[0].owner, nullptr);
    EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
}

// The event command that asks for a restart: the project goes to the restart
// file, the loop ends normally and the program starts again with "-restart".
TEST_F(StartupTest, RestartCommandSavesTheRestartFileAndStartsAgainWithRestartOption)
{
    application.setLoopEntry([] {
        // No quit is posted: the command itself must bring the loop to its end.
        EXPECT_TRUE(Event::postEventCommand(Event::EventCommandType::ApplicationRestart, 0));
    });
    EXPECT_EQ(application.run(), 0);
    EXPECT_TRUE(System::applicationRestartRequested);
    EXPECT_EQ(recorder.releasedRows, reversed(kTable));
    // The starter is called once, with the option as its only argument and an absolute program
    // path, which holds whatever the working folder is.
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].second, std::vector<std::string>{"-restart"});
    EXPECT_TRUE(restarts[0].first.is_absolute());
    EXPECT_TRUE(std::filesystem::is_regular_file(dataFile(L"restart.vnp2")));
}

// The model's footer text reaches the main window's footer, and an empty text clears it.
TEST_F(StartupTest, FooterHookShowsTheTextInTheMainWindow)
{
    std::vector<std::wstring> shown;
    application.setLoopEntry([&] {
        Platform::Ui::postTask([&] {
            auto* window = System::Singleton<Window::WindowService>::getInstance()->getMainWindow();
            // The text is read back right after each hook call, so the footer must change within
            // the call and not in a later task. The empty text comes second, when there is
            // something to clear.
            for (const wchar_t* text : {L"Saving...", L""}) {
                Edit::projectHooks().setFooterStatus(text);
                shown.push_back(window->statusText());
            }
            Platform::Ui::quitEventLoop();
        });
    });
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Saving...", L""}));
}

// TERM, which a desktop's logout sends, ends the loop as a window close does, without a
// question: unsaved work goes to the recovery file the next start offers, a saved project
// leaves none. The next TERM would end the process at once.
TEST_F(StartupTest, TermEndsTheRunWithoutAskingAndKeepsUnsavedWorkForTheNextStart)
{
    // The unsaved case goes first and removes its recovery files, so a file found in the second
    // round could only come from that round.
    for (const bool modified : {true, false}) {
        SCOPED_TRACE(modified ? "unsaved work" : "nothing unsaved");
        // The same application object runs twice, so the records of the first round have to go.
        // Without the clear, releasedRows would hold 86 rows instead of 43.
        System::applicationExceptionOccurred = false;
        boxes.clear();
        recorder.releasedRows.clear();
        application.setLoopEntry([modified] {
            Platform::Ui::postTask([modified] {
                System::Singleton<Undo::UndoService>::getInstance()->setModified(modified);
                // Raised from a task, so the signal arrives while the loop is running. No quit is
                // posted, so the run ends through the signal alone.
                raise(SIGTERM);
            });
        });
        EXPECT_EQ(application.run(), 0);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(recorder.releasedRows, reversed(kTable));
        if (modified) {
            expectRecoveryFilesAndRemove();
        } else {
            EXPECT_FALSE(std::filesystem::exists(dataFile(L"recover.vnp2")));
        }
        // With no new action given, sigaction only reads the current one. The default must be back
        // once run() has returned.
        struct sigaction action {};
        ASSERT_EQ(sigaction(SIGTERM, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL);
    }
}

// Closing the main window asks about unsaved work first: Cancel keeps the
// window and the loop, No closes.
TEST_F(StartupTest, MainWindowCloseAsksToSaveAndCancelKeepsItOpen)
{
    // One answer is used up per question, in this order: Cancel for the first close and No for the
    // second. The list must be empty at the end, so both closes have to ask.
    std::vector<int> answers = {Platform::Ui::kResultCancel, Platform::Ui::kResultNo};
    Platform::Ui::setMessageBoxSink([&](const Platform::Ui::MessageBoxRequest& r) {
        boxes.push_back(r);
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    bool openAfterCancel = false;
    application.setLoopEntry([&] {
        Platform::Ui::postTask([&] {
            // Marks the project as changed without a real edit, which gives the close something to
            // ask about.
            System::Singleton<Undo::UndoService>::getInstance()->setModified(true);
            QWidget* window = System::Singleton<Window::WindowService>::getInstance()->getMainWindow()->widget();
            // close() returns after the question is answered, so visibility can be read on the
            // next line. The second close, answered with No, is what ends the loop.
            window->close();
            openAfterCancel = window->isVisible();
            window->close();
        });
    });
    EXPECT_EQ(application.run(), 0);
    EXPECT_TRUE(openAfterCancel);
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, L"現在の編集データは更新されています\nプロジェクトを保存しますか？");
        EXPECT_EQ(box.buttons, Platform::Ui::MessageBoxButtons::YesNoCancel);
        // Cancel is preselected, so a hasty key press neither discards the work nor closes the
        // window.
        EXPECT_EQ(box.defaultButton, Platform::Ui::kResultCancel);
    }
    EXPECT_TRUE(answers.empty());
}

}  // namespace
