/*
 * Builds the menu that lists installed plug-ins, scripts and packages, opens data folders and the
 * web page, and shows the version. createMenu wires each item to a static function, so the items
 * need no menu object when they run. The plug-in and script lists share the same three columns and
 * row conversion, while the package list fills itself through a callback because its rows carry a
 * key for uninstalling.
 */
#include "command/EtcMenu.h"

#include <QWidget>

#include "core/FileName.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/Version.h"
#include "dialog/ListViewDialog.h"
#include "dialog/MessageBoxFrame.h"
#include "effect/EffectService.h"
#include "platform/os/PosixFile.h"
#include "platform/shell/OpenUrl.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginService.h"
#include "plugin/InputService.h"
#include "plugin/ModuleService.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHooks.h"
#include "window/WindowMenuManager.h"

namespace Menu {

namespace {

// Appends one service's modules to the rows already collected; a service without an instance adds
// nothing, so the list shrinks instead of failing.
template <class Service>
void appendModules(std::vector<Effect::ModuleInfo>& rows)
{
    if (const auto* service = System::Singleton<Service>::getInstance()) {
        for (auto& row : service->getModuleInfoList()) {
            rows.push_back(std::move(row));
        }
    }
}

// Name, a second column of the caller's title, and the kind.
void addModuleColumns(Dialog::ListViewDialog& dialog, const wchar_t* information)
{
    dialog.addColumn(L"名前", 300);
    dialog.addColumn(information, 450);
    dialog.addColumn(L"種別", 150);
}

}  // namespace

// FileMenu passes 0 here and this menu 4, matching their first and fifth places in MainMenu's
// build order.
EtcMenu::EtcMenu() : MenuBase(4) {}
EtcMenu::~EtcMenu() = default;

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its order is the order of the sub-menu.
const std::vector<EtcMenu::DataFolder>& EtcMenu::getDataFolders()
{
    static const std::vector<DataFolder> folders = {
        {L"アプリケーションデータフォルダ", L"%AppData%\\"},
        {L"スクリプトフォルダ", L"%Script%\\"},
        {L"プラグインフォルダ", L"%Plugin%\\"},
        {L"図形ファイルフォルダ", L"%Figure%\\"},
        {L"遷移画像ファイルフォルダ", L"%Transition%\\"},
        {L"エイリアスファイルフォルダ", L"%Alias%\\"},
        {L"オブジェクトプリセットフォルダ", L"%Preset%\\"},
        {L"初期値・プリセットフォルダ", L"%Default%\\"},
        {L"バックアップファイルフォルダ", L"%Backup%\\"},
        {L"ログファイルフォルダ", L"%Log%\\"},
        {L"言語ファイルフォルダ", L"%Language%\\"},
    };
    return folders;
}

void EtcMenu::createMenu()
{
    Window::WindowMenu* top = getMenu();
    if (top == nullptr) {
        return;
    }
    top->insertItem(L"プラグイン情報", &showPluginInfo);
    top->insertItem(L"スクリプト情報", &showScriptInfo);
    top->insertItem(L"パッケージ情報", &showPackageInfo);
    top->insertSeparator();
    Window::WindowMenu data = top->createSubMenu(L"アプリケーションデータ");
    for (const DataFolder& entry : getDataFolders()) {
        // The path variable stays unexpanded in the entry; openDataFolder expands it on each
        // click.
        const std::wstring folder = entry.folder;
        data.insertItem(entry.caption, [folder] { openDataFolder(folder); });
    }
    Window::WindowMenu web = top->createSubMenu(L"ウェブサイト");
    web.insertItem(kWebCaption, [] { (void)Platform::Shell::openUrl(kWebAddress); });
    top->insertSeparator();
    top->insertItem(L"バージョン情報", &showVersion);
}

// The three cells of a row must follow the column order set by addModuleColumns: name,
// information, kind. A change to one needs the same change in the other.
std::vector<std::vector<std::wstring>> EtcMenu::moduleRows(const std::vector<Effect::ModuleInfo>& modules)
{
    std::vector<std::vector<std::wstring>> rows;
    for (const Effect::ModuleInfo& module : modules) {
        rows.push_back({module.name, module.information, Plugin::ModuleService::getTranslatedTypeLabel(module.type)});
    }
    return rows;
}

std::vector<Effect::ModuleInfo> EtcMenu::getPluginModules()
{
    std::vector<Effect::ModuleInfo> rows;
    appendModules<Plugin::InputService>(rows);
    appendModules<Plugin::OutputService>(rows);
    appendModules<Plugin::FilterPluginService>(rows);
    // Script modules come through a hook instead of a service singleton. When the hook is not set,
    // the general plug-ins simply follow the filters.
    if (const auto& scripts = Plugin::pluginHooks().getScriptModuleInfoList) {
        for (auto& row : scripts()) {
            rows.push_back(std::move(row));
        }
    }
    appendModules<Plugin::CommonPluginService>(rows);
    return rows;
}

void EtcMenu::showPluginInfo()
{
    Dialog::ListViewDialog dialog(L"プラグイン情報");
    addModuleColumns(dialog, L"プラグイン情報");
    dialog.rows = moduleRows(getPluginModules());
    dialog.show();
}

void EtcMenu::showScriptInfo()
{
    Dialog::ListViewDialog dialog(L"スクリプト情報");
    dialog.search = true;
    addModuleColumns(dialog, L"スクリプト情報");
    // Without the effect service the dialog still opens, with no rows.
    if (auto* effects = System::Singleton<Effect::EffectService>::getInstance()) {
        dialog.rows = moduleRows(effects->getModuleInfoList());
    }
    dialog.show();
}

void EtcMenu::showPackageInfo()
{
    Dialog::ListViewDialog dialog(L"パッケージ情報");
    dialog.search = true;
    dialog.addColumn(L"名前", 250);
    dialog.addColumn(L"パッケージ情報", 400);
    dialog.addColumn(L"ファイル", 250);
    dialog.addColumn(L"日付", 150);
    dialog.message = L"パッケージ項目の右クリックメニューからアンインストールが出来ます";
    // The list is filled inside the callback because its rows are ListViewItem objects: four cells
    // in column order, plus the package's recordPath as key, which the uninstall entry reads back.
    dialog.show([](Dialog::ListViewDialog::ListView& list) {
        for (const auto& package : Plugin::ModuleService::getInstalledPackageList()) {
            list.rows.push_back(std::make_unique<Dialog::ListViewDialog::ListViewItem>(
                std::vector<std::wstring>{package.name, package.information, package.file, package.date},
                package.recordPath));
        }
        // The menu entry keeps this raw pointer, so the list must outlive its own context menu.
        Dialog::ListViewDialog::ListView* view = &list;
        list.contextMenu.insertItem(L"アンインストール", [view] {
            // The cast gives null both when no row is under the menu and when the row is of
            // another type. Together with the empty-key test, this ensures that an uninstall is
            // requested only for a row that names a package record.
            const auto* row = dynamic_cast<Dialog::ListViewDialog::ListViewItem*>(view->contextRow);
            auto* modules = System::Singleton<Plugin::ModuleService>::getInstance();
            if (row != nullptr && !row->key.empty() && modules != nullptr) {
                // The question is owned by the list's dialog, which stays open under it.
                modules->requestUninstallPackages(view->hwnd != nullptr ? view->hwnd->window() : nullptr, {row->key});
            }
        });
    });
}

// Works from the inside out: the variable is expanded, the result turned into a file system path,
// that into a file address, and the desktop opens it.
void EtcMenu::openDataFolder(const std::wstring& folder)
{
    // A missing folder or a failing handler is the desktop's concern.
    (void)Platform::Shell::openUrl(
        Platform::Shell::fileUrl(Platform::Os::toFileSystemPath(System::FileName::expandedPath(folder))));
}

void EtcMenu::showVersion()
{
    Platform::Ui::MessageBoxRequest request;
    request.caption = System::toWideAnsi(System::Version::kProductName);
    request.text = System::toWideAnsi(System::Version::kProductName) + L"\nversion " +
                   System::toWideAnsi(System::Version::kText) + L"\n\n" + L"(c) the " +
                   System::toWideAnsi(System::Version::kProductName) + L" project";
    request.icon = Platform::Ui::MessageBoxIcon::Information;
    request.buttons = Platform::Ui::MessageBoxButtons::Ok;
    Dialog::showInBoxFrame(request);
}

}  // namespace Menu
