/*
 * Runs the File menu's commands on an edit service with undo and plug-in services beside it, while
 * code answers whatever they show. The fixture points the project hooks at the real boxes, save
 * picker and scene dialog, but answers the save question itself from saveAnswer. Three routes
 * supply the other answers: the sink for message boxes, the dialog driver for the scene dialog and
 * answerNextModal for file pickers. Tests then look at the project path, settings, history and the
 * texts collected in asked. The output order test stands apart and uses no fixture.
 */
#include "command/FileMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "ModalAnswer.h"
#include "dialog/ErrorBox.h"
#include "dialog/FilePicker.h"
#include "dialog/SceneDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "core/ScopedHooks.h"
#include "plugin/CommonPluginService.h"
#include "plugin/TestModules.h"
#include "plugin/OutputFakes.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHooks.h"
#include "project/EditService.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

// After the program's headers: the toolkit's keyword macros would rename their members.
#include <QDialog>
#include <QFileDialog>

namespace {

namespace fs = std::filesystem;

// The bar with the real boxes (answered by the sink), pickers and scene dialog.
class FileMenuTest : public MenuFixture {
protected:
    FileMenuTest()
    {
        // Members are initialised before this body runs, so the hook table is already held by
        // projectHooks when it is changed here.
        auto& h = *projectHooks;
        h.showConfirm = &Dialog::showConfirm;
        // Keeps the question and answers with saveAnswer, which is Cancel unless a test sets it.
        h.askSave = [this](const std::wstring& text) {
            asked.push_back(text);
            return saveAnswer;
        };
        // The text is passed as an argument to "%s", so a percent sign in a path is not read as a
        // format.
        h.showError = [](const std::wstring& text) { Dialog::showError(L"%s", text.c_str()); };
        h.selectSaveFile = [](std::wstring& path, const std::wstring&) {
            // The filter is a list split by null characters: label, pattern, then an empty string
            // as its end. The literal's own terminator supplies that second null, so it must be
            // passed as a literal or array, not through a string that stops at the first null.
            return Dialog::selectSaveFile(path, L"ProjectFile (*.vnp2)\0*.vnp2\0", nullptr, true, 0);
        };
        h.showSceneDialog = [](Edit::SceneDialogValues& v) {
            Dialog::SceneDialog dialog;
            dialog.title = v.title.c_str();
            // Receives the dialog's background, which is dropped here; the other values come from
            // v and go back into it.
            Media::ColorF background{};
            return dialog.show(nullptr, v.width, v.height, v.videoRate, v.videoScale, v.audioRate, background,
                               v.outputWidth, v.outputHeight, v.outputAudio, false);
        };
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& request) {
            asked.push_back(request.text);
            return Platform::Ui::kResultOk;
        });
    }
    ~FileMenuTest() override
    {
        // The sink captures this fixture, and drivers refer to locals of their test.
        Platform::Ui::setMessageBoxSink({});
        Platform::Ui::setDialogDriver({});
    }

    // Captions and separators ("-") of the File menu, without their key parts.
    std::vector<std::wstring> captions() { return menuCaptions(top(0).menu); }

    // Members are built in this order and destroyed in reverse. The edit reference below takes the
    // instance that editHolder provides, so it has to stay after it.
    System::ScopedHooks<Edit::ProjectHooks> projectHooks{Edit::projectHooks()};
    System::Singleton<Plugin::CommonPluginService> pluginHolder;
    System::Singleton<Undo::UndoService> undoHolder;
    System::Singleton<Edit::EditService> editHolder;
    Edit::EditService& edit = *System::Singleton<Edit::EditService>::getInstance();
    Setting::SettingService& settings = *System::Singleton<Setting::SettingService>::getInstance();
    Edit::SaveAnswer saveAnswer = Edit::SaveAnswer::Cancel;
    // Texts of save questions and of message boxes, together in the order they appeared.
    std::vector<std::wstring> asked;
};

TEST_F(FileMenuTest, ItemOrderAndShortcutNames)
{
    Menu::FileMenu menu;
    menu.createMenu();
    // Item 8, "ファイル出力", stands between the two separators.
    EXPECT_EQ(captions(), (std::vector<std::wstring>{L"プロジェクトを新規作成", L"プロジェクトを開く",
                                                     L"プロジェクトを閉じる", L"最近使ったプロジェクト",
                                                     L"バックアップしたプロジェクト", L"-", L"プロジェクトを保存",
                                                     L"プロジェクトを別名で保存", L"-", L"ファイル出力", L"-",
                                                     L"プロジェクトを保存して終了", L"終了"}));
    std::vector<std::pair<std::wstring, std::int32_t>> names;
    // The bar shows 13 captions. Without the three separators and the recent, backup and output
    // entries, seven are left, and those are the ones with shortcut names.
    for (const auto& entry : shortcuts().getEntries()) {
        names.emplace_back(entry.name, entry.defaultCode);
    }
    EXPECT_EQ(names, (std::vector<std::pair<std::wstring, std::int32_t>>{
                         {L"ファイル:プロジェクトを新規作成", 0x404E},
                         {L"ファイル:プロジェクトを開く", 0x404F},
                         {L"ファイル:プロジェクトを閉じる", 0},
                         {L"ファイル:プロジェクトを保存", 0x4053},
                         {L"ファイル:プロジェクトを別名で保存", 0x6053},
                         {L"ファイル:プロジェクトを保存して終了", 0},
                         {L"ファイル:終了", 0},
                     }));
}

// Import and export sub-menus appear only with registrations; their entries are shortcut commands.
TEST_F(FileMenuTest, PluginSubMenusOnlyWithRegistrations)
{
    {
        // The inner block ends this menu's life before the second one is built.
        Menu::FileMenu menu;
        menu.createMenu();
        const auto shown = captions();
        EXPECT_EQ(std::find(shown.begin(), shown.end(), L"インポート"), shown.end());
    }
    // Drops what the first menu put on the bar, so that captions() reads the second build alone.
    windows().resetMenus();
    // Installed before createMenu, because the sub-menus depend on what is registered at that
    // moment.
    TestModules::InstalledCommonPlugin plugin("testcommon");
    edit.setCurrentScene(1, false);
    Menu::FileMenu menu;
    menu.createMenu();
    const auto shown = captions();
    EXPECT_NE(std::find(shown.begin(), shown.end(), L"インポート"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), L"エクスポート"), shown.end());
    // Points into the list returned by getEntries, so nothing may be registered between the search
    // and the last use.
    const Window::Shortcut* entry = nullptr;
    for (const auto& candidate : shortcuts().getEntries()) {
        if (candidate.name == L"ファイル:インポートB") {
            entry = &candidate;
        }
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->defaultCode, 0);
    EXPECT_TRUE(windows().runCommand(entry->commandId));
    // The plug-in's record holds the one import that was run and nothing else.
    EXPECT_EQ(plugin.calls(), "IB");
    // The exception must reach the caller and not be swallowed by the service.
    EXPECT_THROW(System::Singleton<Plugin::CommonPluginService>::getInstance()->exportMenuCallback(1),
                 std::runtime_error);
}

// A confirmed new project leaves its settings for the next one.
TEST_F(FileMenuTest, NewProjectWritesTheFiveSettingsBack)
{
    std::vector<std::wstring> startTexts;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        const auto inputs = Platform::Ui::dialogInputs(window);
        // The driver serves both dialogs of this test. Clearing here leaves the start texts of the
        // latest one, read before the fields are overwritten.
        startTexts.clear();
        for (QWidget* input : inputs) {
            startTexts.push_back(Platform::Ui::controlText(input));
        }
        Platform::Ui::setControlText(inputs[0], L"1280");
        Platform::Ui::setControlText(inputs[1], L"720");
        Platform::Ui::setControlText(inputs[2], L"29.97");
        Platform::Ui::setControlText(inputs[3], L"48000");
        Platform::Ui::pressDialogCommand(window, 6);
    });
    // Starts from 30/1 so that the rate found later can only have come from the dialog.
    settings.projectVideoRate = 30;
    settings.projectVideoScale = 1;
    Menu::FileMenu::newProject();
    ASSERT_GE(startTexts.size(), 4u);
    EXPECT_EQ(startTexts[0], L"1920") << "the shipped default";
    EXPECT_EQ(settings.projectWidth, 1280);
    EXPECT_EQ(settings.projectHeight, 720);
    // The typed 29.97 is kept as a fraction: 30000 / 1001 is about 29.970.
    EXPECT_EQ(settings.projectVideoRate, 30000);
    EXPECT_EQ(settings.projectVideoScale, 1001);
    EXPECT_EQ(settings.projectAudioRate, 48000);
    EXPECT_EQ(edit.getCurrentScene()->width, 1280);
    // The next dialog starts from them.
    Menu::FileMenu::newProject();
    EXPECT_EQ(startTexts[0], L"1280");
    EXPECT_EQ(startTexts[1], L"720");
    EXPECT_EQ(startTexts[3], L"48000");
}

TEST_F(FileMenuTest, ADeletedRecentFileIsReportedAndKeepsItsEntry)
{
    const std::wstring gone = (fs::temp_directory_path() / "qv-gone" / "deleted.vnp2").wstring();
    // Put into the history directly, so no project file has to exist at this path.
    edit.projectHistory.files = {gone};
    Menu::FileMenu menu;
    menu.createMenu();
    // The recent files are the first item list; the backups are the second, used in the next test.
    const auto& list = *windows().itemLists.front();
    // Fills the list's entries from the history, so it has to come before their text is read.
    windows().refreshMenus();
    // Entries are numbered from 1, with "&" marking the digit as the access key.
    EXPECT_EQ(Platform::Ui::positionText(list.menu, 0), L"&1 " + gone);
    EXPECT_TRUE(windows().runCommand(list.firstId));
    EXPECT_EQ(asked, std::vector<std::wstring>{L"指定のファイルが存在しません\n" + gone});
    // The failed opening must leave the history as it was.
    EXPECT_EQ(edit.projectHistory.getFileList(), std::vector<std::wstring>{gone});
}

// Open asks with the project filter; a backup opens unnamed, so the next save asks for a name.
TEST_F(FileMenuTest, OpenAndBackupEntries)
{
    // The process id keeps test runs that happen at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("qv-file-menu-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::wstring saved = (folder / "a.vnp2").wstring();
    edit.project.path = saved;
    ASSERT_TRUE(edit.saveProject(saved, false));
    edit.resetProject();
    // Cleared so that the path found after opening must have been set by openProject.
    edit.project.path.clear();

    QStringList filters;
    // Prepared before openProject, which does not return until its picker is answered.
    TestSupport::answerNextModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        // A failed ASSERT leaves only this lambda, not the test; the checks after openProject
        // still run.
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        TestSupport::typeFileAndAccept(dialog, saved);
    });
    Menu::FileMenu::openProject();
    EXPECT_EQ(filters, (QStringList{"ProjectFile (*.vnp2)", "AllFile (*.*)"}));
    EXPECT_EQ(edit.project.path, saved);

    Menu::FileMenu menu;
    menu.createMenu();
    // Set after the menu is built, so the command has to look at the history when it runs.
    edit.backupHistory.files = {saved};
    ASSERT_EQ(windows().itemLists.size(), 2u);
    EXPECT_TRUE(windows().runCommand(windows().itemLists[1]->firstId));
    // Only the folder and a closing slash remain of the path. With no file name in it, the save
    // below has to open a picker.
    EXPECT_EQ(edit.project.path, folder.wstring() + L"/");
    int pickers = 0;
    TestSupport::answerNextModal([&](QWidget* dialog) {
        ++pickers;
        static_cast<QDialog*>(dialog)->reject();
    });
    // Rejecting the picker counts as not saved, and the count shows it was asked once.
    EXPECT_FALSE(edit.saveCurrentProject());
    EXPECT_EQ(pickers, 1);
    fs::remove_all(folder);
}

// Save and exit on an unnamed, changed project: the picker is cancelled, the
// close asks again, and Cancel there keeps the program running.
TEST_F(FileMenuTest, SaveAndExitCancelledTwiceKeepsRunning)
{
    // Being changed makes the close ask, and having no path makes the save open a picker.
    System::Singleton<Undo::UndoService>::getInstance()->setModified(true);
    int pickers = 0;
    TestSupport::answerNextModal([&](QWidget* dialog) {
        ++pickers;
        EXPECT_NE(qobject_cast<QFileDialog*>(dialog), nullptr);
        static_cast<QDialog*>(dialog)->reject();
    });
    bool quit = false;
    // Plays the program's close: it quits only if confirmSave agrees. The event loop ends in both
    // cases, so a refused close does not leave the test waiting.
    windows().getMainWindow()->setCloseHandler([&] {
        if (edit.confirmSave()) {
            quit = true;
        }
        Platform::Ui::quitEventLoop();
    });
    // Posted so that it runs inside the event loop started next. Called directly, it would ask the
    // loop to quit before it had begun, and the loop would then keep running.
    Platform::Ui::postTask([] { Menu::FileMenu::saveProjectAndExit(); });
    Platform::Ui::runEventLoop();
    // The rejected picker leaves the project unsaved, the close then asks once and gets Cancel, so
    // confirmSave returns false and quit stays false. A single picker shows that Cancel did not
    // start another save.
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(asked, std::vector<std::wstring>{L"現在の編集データは更新されています\nプロジェクトを保存しますか？"});
    EXPECT_FALSE(quit);
    EXPECT_TRUE(System::Singleton<Undo::UndoService>::getInstance()->isModified());
}

// The output entries follow each writer's "order", ties in registration order.
TEST(FileMenuOutputTest, OutputEntriesFollowTheWritersOrder)
{
    System::ScopedHooks<Plugin::PluginHooks> hooks(Plugin::pluginHooks());
    Plugin::OutputService service(false);
    const std::vector<std::int32_t> orders{5, 0, 5, -1};
    std::vector<std::shared_ptr<OutputFakes::FakeOutputPlugin>> writers;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        auto writer = std::make_shared<OutputFakes::FakeOutputPlugin>((L"W" + std::to_wstring(i)).c_str());
        // The factory hands over the shared writer itself, so the test can still change its order
        // after registration.
        service.registerPlugin("FakeOutputPlugin", [&] { return writer; });
        // Set only after registering, so the order must be read when the menu order is worked out.
        writer->order = orders[i];
        writers.push_back(writer);
    }
    // Indices sorted by 5, 0, 5, -1: writer 3 has -1, writer 1 has 0, and writers 0 and 2 tie at
    // 5, staying in registration order.
    EXPECT_EQ(Menu::FileMenu::getOutputMenuOrder(service), (std::vector<std::int32_t>{3, 1, 0, 2}));
    for (auto& writer : writers) {
        // With all orders equal, registration order alone decides, and nothing of the earlier
        // sorting may remain.
        writer->order = 0;
    }
    EXPECT_EQ(Menu::FileMenu::getOutputMenuOrder(service), (std::vector<std::int32_t>{0, 1, 2, 3}));
}

}  // namespace
