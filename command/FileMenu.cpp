/*
 * Builds the file menu and carries out its project commands through the edit service. Most
 * commands look up their service when they run and do nothing if it is missing, so the entries
 * hold no service pointers. Commands that replace or close the project ask about unsaved work
 * first, directly or through the service they call. The writer and plug-in sub-menus are item
 * lists whose callbacks translate a position in the list into a service index.
 */
#include "command/FileMenu.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "dialog/FilePicker.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Window.h"
#include "plugin/CommonPluginService.h"
#include "plugin/OutputService.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "window/WindowMenuManager.h"
#include "window/WindowService.h"

namespace Menu {

namespace {

// Ids reserved for each history list.
constexpr int kHistoryIds = 100;

Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

// Asked anew for the list's captions; without the edit service the list is empty.
std::vector<std::wstring> historyCaptions(bool backups)
{
    auto* edit = editService();
    if (edit == nullptr) {
        return {};
    }
    return backups ? edit->backupHistory.getFileList() : edit->projectHistory.getFileList();
}

// The index is the entry's position in the list from historyCaptions, so both functions must pick
// the same history for the same flag. An empty path from the history means there is nothing to
// load.
void openHistoryEntry(bool backups, int index)
{
    auto* edit = editService();
    if (edit == nullptr) {
        return;
    }
    const std::wstring path = backups ? edit->backupHistory.getFile(index) : edit->projectHistory.getFile(index);
    if (path.empty()) {
        return;
    }
    // The edit service asks to save first, so a refusal leaves the project untouched.
    edit->loadProject(path, true, true, backups);
}

void saveProject()
{
    if (auto* edit = editService()) {
        edit->saveCurrentProject();
    }
}

void saveProjectAs()
{
    if (auto* edit = editService()) {
        edit->saveProjectAs();
    }
}

// A sub-menu of the plug-ins' entries, only when there is at least one; its
// entries become shortcut commands named "ファイル:" and the entry.
void appendPluginMenu(Window::WindowMenu& top, const wchar_t* caption,
                      const std::vector<Plugin::CommonPluginService::MenuEntry>& entries, bool import)
{
    if (entries.empty()) {
        return;
    }
    Window::WindowMenu sub = top.createSubMenu(caption);
    // The names are copied so that the caption callback does not depend on the entries still
    // existing later.
    std::vector<std::wstring> names;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
    }
    // The position in this list goes unchanged to the import or export callback. The entries must
    // therefore stay in the order the plug-in service gave them; sorting them here would start the
    // wrong plug-in.
    auto* list = sub.addItemList(
        static_cast<int>(names.size()),
        [import](int index) {
            if (auto* plugins = System::Singleton<Plugin::CommonPluginService>::getInstance()) {
                import ? plugins->importMenuCallback(index) : plugins->exportMenuCallback(index);
            }
        },
        [names] { return names; });
    list->registerShortcuts(top);
}

// "ファイル出力": one entry per writer in "order", each a shortcut command "ファイル:<name>".
// Writers register only at start-up: the list is the same at every build.
void appendOutputMenu(Window::WindowMenu& top)
{
    Window::WindowMenu output = top.createSubMenu(L"ファイル出力");
    auto* service = System::Singleton<Plugin::OutputService>::getInstance();
    // The sub-menu already exists at this point, so without the service it remains in the menu
    // with no entries.
    if (service == nullptr) {
        return;
    }
    // Both callbacks share this one order, which keeps a caption and its action on the same
    // writer. With an order of {2, 0, 1}, the first entry shows the name of writer 2 and calls
    // outputFile(2).
    const auto order = std::make_shared<std::vector<std::int32_t>>(FileMenu::getOutputMenuOrder(*service));
    auto* list = output.addItemList(
        std::max<int>(static_cast<int>(order->size()), 1),
        [order](int entry) {
            if (auto* outputs = System::Singleton<Plugin::OutputService>::getInstance()) {
                outputs->outputFile(order->at(static_cast<std::size_t>(entry)));
            }
        },
        [order] {
            std::vector<std::wstring> names;
            if (auto* outputs = System::Singleton<Plugin::OutputService>::getInstance()) {
                for (const std::int32_t index : *order) {
                    names.push_back(outputs->getPluginList().at(static_cast<std::size_t>(index))->name);
                }
            }
            return names;
        });
    list->registerShortcuts(top);
}

}  // namespace

FileMenu::FileMenu() : MenuBase(0) {}
FileMenu::~FileMenu() = default;

// Sorts indexes instead of the plug-ins, because outputFile expects registration indexes. The
// stable sort keeps writers of equal order in registration sequence: order values 20, 10, 10 give
// {1, 2, 0}.
std::vector<std::int32_t> FileMenu::getOutputMenuOrder(const Plugin::OutputService& service)
{
    const auto& plugins = service.getPluginList();
    std::vector<std::int32_t> order(plugins.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::int32_t>(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return plugins[static_cast<std::size_t>(a)]->order < plugins[static_cast<std::size_t>(b)]->order;
    });
    return order;
}

void FileMenu::newProject()
{
    auto* edit = editService();
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    // confirmSave stands last so that the user is asked only when both services exist. A refusal
    // ends the command before anything changes.
    if (edit == nullptr || settings == nullptr || !edit->confirmSave()) {
        return;
    }
    // The background is not remembered: a new project starts transparent.
    if (!edit->createProject(settings->projectWidth, settings->projectHeight, settings->projectVideoRate,
                             settings->projectVideoScale, settings->projectAudioRate, {0.0f, 0.0f, 0.0f, 0.0f})) {
        return;
    }
    // The next new project, also after a restart, starts from these values.
    const auto& scene = edit->getCurrentScene();
    if (!scene) {
        return;
    }
    // The values are read back from the created scene, not from the arguments passed in, so the
    // settings hold what the project really got. A failed creation returns earlier and leaves them
    // as they were.
    settings->projectWidth = scene->width;
    settings->projectHeight = scene->height;
    settings->projectVideoRate = scene->videoRate;
    settings->projectVideoScale = scene->videoScale;
    settings->projectAudioRate = scene->audioRate;
}

void FileMenu::openProject()
{
    auto* edit = editService();
    // The save question comes before the picker, so a refusal never opens it.
    if (edit == nullptr || !edit->confirmSave()) {
        return;
    }
    // The picker receives the current project's path and replaces it with the chosen file.
    std::wstring path = edit->project.path;
    if (!Dialog::selectOpenFile(path, kProjectFilter)) {
        return;
    }
    // The second argument is false here, where confirmSave has already run, and true in
    // openHistoryEntry, where it has not.
    edit->loadProject(path, false, true, false);
}

void FileMenu::closeProject()
{
    auto* edit = editService();
    if (edit != nullptr && edit->confirmSave()) {
        edit->resetProject();
    }
}

void FileMenu::saveProjectAndExit()
{
    if (auto* edit = editService()) {
        edit->saveCurrentProject();
    }
    // Whatever the save answered: the close handling asks again when work is unsaved.
    postClose();
}

void FileMenu::postClose()
{
    // The close is posted as a task instead of being sent from within the menu command. The window
    // is looked up inside the task, since it may be gone by the time the task runs.
    Platform::Ui::postTask([] {
        auto* windows = System::Singleton<Window::WindowService>::getInstance();
        if (windows == nullptr || windows->getMainWindow() == nullptr) {
            return;
        }
        Platform::Ui::Message close;
        close.type = Platform::Ui::MessageType::Close;
        windows->getMainWindow()->sendMessage(close);
    });
}

void FileMenu::createMenu()
{
    Window::WindowMenu* top = getMenu();
    if (top == nullptr) {
        return;
    }
    top->insertItem(L"プロジェクトを新規作成", &FileMenu::newProject).registerShortcut(0x404E);
    top->insertItem(L"プロジェクトを開く", &FileMenu::openProject).registerShortcut(0x404F);
    top->insertItem(L"プロジェクトを閉じる", &FileMenu::closeProject).registerShortcut(0);
    // The history lists follow the edit service at every opening and are no shortcuts.
    top->createSubMenu(L"最近使ったプロジェクト")
        .addItemList(
            kHistoryIds, [](int index) { openHistoryEntry(false, index); }, [] { return historyCaptions(false); });
    top->createSubMenu(L"バックアップしたプロジェクト")
        .addItemList(
            kHistoryIds, [](int index) { openHistoryEntry(true, index); }, [] { return historyCaptions(true); });
    top->insertSeparator();
    top->insertItem(L"プロジェクトを保存", &saveProject).registerShortcut(0x4053);
    top->insertItem(L"プロジェクトを別名で保存", &saveProjectAs).registerShortcut(0x6053);
    top->insertSeparator();
    appendOutputMenu(*top);
    // Without the plug-in service neither sub-menu appears, and a service with no import or export
    // entries leaves out that one alone.
    if (auto* plugins = System::Singleton<Plugin::CommonPluginService>::getInstance()) {
        appendPluginMenu(*top, L"インポート", plugins->getImportMenus(), true);
        appendPluginMenu(*top, L"エクスポート", plugins->getExportMenus(), false);
    }
    top->insertSeparator();
    top->insertItem(L"プロジェクトを保存して終了", &FileMenu::saveProjectAndExit).registerShortcut(0);
    top->insertItem(L"終了", &FileMenu::postClose).registerShortcut(0);
}

}  // namespace Menu
