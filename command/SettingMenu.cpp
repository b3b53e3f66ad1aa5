/*
 * Fills the settings menu with dialog entries, a separator and a sub-menu for plug-in settings.
 * The dialogs handled here come from a constant table that pairs a caption with a function made
 * for that dialog type. The plug-in sub-menu works by index instead: one callback runs the entry
 * at an index and another supplies the names, and both must keep the same order, configuration
 * entries before input plug-ins.
 */
#include "command/SettingMenu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "dialog/BackupDialog.h"
#include "dialog/CacheSizeDialog.h"
#include "dialog/DislpaySettingDialog.h"
#include "dialog/GeneralSettingDialog.h"
#include "dialog/InputPluginDialog.h"
#include "dialog/LanguageDialog.h"
#include "dialog/LogSettingDialog.h"
#include "dialog/OutputFileSettingDialog.h"
#include "platform/ui/Menu.h"
#include "plugin/CommonPluginService.h"
#include "plugin/InputService.h"
#include "plugin/PluginHooks.h"
#include "window/WindowMenuManager.h"

namespace Menu {

namespace {

// Each dialog lives for one run, titled with the entry's caption.
template <class Dialog>
void runDialog(const wchar_t* title)
{
    Dialog dialog(title);
    dialog.show();
}

// A plain function pointer gives the different dialog types one common form and lets the table be
// constexpr. The caption also serves as the dialog's title.
struct DialogEntry {
    const wchar_t* caption;
    void (*run)(const wchar_t* title);
};

constexpr DialogEntry kDialogEntries[] = {
    {L"入力プラグインの設定", &runDialog<Dialog::InputPluginDialog>},
    {L"バックアップ履歴の設定", &runDialog<Dialog::BackupDialog>},
    {L"キャッシュサイズの設定", &runDialog<Dialog::CacheSizeDialog>},
    {L"ファイル出力の設定", &runDialog<Dialog::OutputFileSettingDialog>},
    {L"共通操作の設定", &runDialog<Dialog::GeneralSettingDialog>},
    {L"画面の設定", &runDialog<Dialog::DislpaySettingDialog>},
    {L"ログの設定", &runDialog<Dialog::LogSettingDialog>},
    {L"言語の設定", &runDialog<Dialog::LanguageDialog>},
};

}  // namespace

SettingMenu::SettingMenu() : MenuBase(3) {}
SettingMenu::~SettingMenu() = default;

void SettingMenu::createMenu()
{
    Window::WindowMenu* top = getMenu();
    if (top == nullptr) {
        return;
    }
    appendDialogMenus(*top);
    appendSettingDialogs(*top);
    top->insertSeparator();
    appendPluginSettings(*top);
}

void SettingMenu::appendSettingDialogs(Window::WindowMenu& top)
{
    for (const auto& entry : kDialogEntries) {
        // The entry is captured by value; its caption points to a string literal, which lasts as
        // long as the program.
        top.insertItem(entry.caption, [entry] { entry.run(entry.caption); }).registerShortcut(0);
    }
}

void SettingMenu::appendPluginSettings(Window::WindowMenu& top)
{
    // Readers register only during start-up: every build lists the same entries.
    auto readers = std::make_shared<std::vector<std::shared_ptr<Plugin::InputPlugin>>>();
    // The list is held by a shared pointer because both callbacks below use it after this method
    // has returned.
    if (auto* input = System::Singleton<Plugin::InputService>::getInstance()) {
        for (const auto& reader : input->getPluginList()) {
            if ((reader->flags & Plugin::InputPlugin::HasSetting) != 0) {
                readers->push_back(reader);
            }
        }
    }
    // The general plug-ins' configuration entries go first.
    auto* common = System::Singleton<Plugin::CommonPluginService>::getInstance();
    // Fixed at build time, this count is where the index range is split, and both callbacks use
    // the same value.
    const std::size_t configCount = common != nullptr ? common->getConfigMenus().size() : 0;
    Window::WindowMenu plugins = top.createSubMenu(L"プラグイン設定");
    if (readers->empty() && configCount == 0) {
        // Nothing to set: the entry shows, greyed.
        Platform::Ui::setPositionEnabled(top.menu, top.getSubMenuPosition(plugins), false);
        return;
    }
    // Indices below configCount are configuration entries, the rest input plug-ins. With 2
    // configuration entries and 3 plug-ins there are 5 items: index 1 runs configuration entry 1,
    // and index 3 shows the settings of plug-in 3 - 2 = 1.
    plugins.addItemList(
        static_cast<int>(configCount + readers->size()),
        [readers, configCount](int index) {
            if (std::size_t(index) < configCount) {
                // The service is looked up again on each call instead of being captured, so the
                // action does not depend on a pointer taken at build time.
                if (auto* service = System::Singleton<Plugin::CommonPluginService>::getInstance()) {
                    service->callConfigMenu(service->getConfigMenus().at(std::size_t(index)));
                }
                return;
            }
            const auto& owner = Plugin::pluginHooks().getOwnerWindowId;
            // Without the hook the owner is 0, which reaches the plug-in as a null window handle.
            const std::uint64_t window = owner ? owner() : 0;
            readers->at(std::size_t(index) - configCount)
                ->showSetting(reinterpret_cast<void*>(std::uintptr_t(window)));
        },
        [readers, configCount] {
            std::vector<std::wstring> names;
            if (auto* service = System::Singleton<Plugin::CommonPluginService>::getInstance()) {
                // The second bound keeps the index inside the list if it now holds fewer entries
                // than were counted at the build.
                for (std::size_t i = 0; i < configCount && i < service->getConfigMenus().size(); ++i) {
                    names.push_back(service->getConfigMenus()[i].name);
                }
            }
            for (const auto& reader : *readers) {
                names.push_back(reader->name);
            }
            return names;
        });
}

}  // namespace Menu
