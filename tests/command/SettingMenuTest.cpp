/*
 * Builds the settings menu with real test plug-in modules and checks its plug-in sub-menu and its
 * dialog entries. Services are created as local singletons before the menu, so they are destroyed
 * after it. The plug-in tests register modules, create and refresh the menu, run a command and
 * then ask the module what it received. The dialog test runs each shortcut command while a driver
 * records the title and closes the dialog.
 */
#include "command/SettingMenu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "MenuFixture.h"
#include "core/Logger.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "media/Direct3DService.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "plugin/CommonPluginService.h"
#include "plugin/InputService.h"
#include "plugin/PluginHooks.h"
#include "plugin/TestModules.h"
#include "project/EditService.h"
#include "project/undo/UndoService.h"
#include "window/ModalWindowScope.h"

#include <QDialog>

namespace {

// Turns a bare module name into the path of the built input plug-in, adding the extension these
// plug-ins use.
std::wstring modulePath(const std::string& name)
{
    return TestModules::path(name, ".vni2");
}

using SettingMenuTest = MenuFixture;

// "プラグイン設定" lists the input plug-ins that have settings; an entry calls
// the plug-in's settings with the owner window's id.
TEST_F(SettingMenuTest, PluginSettingsReachTheModuleWithTheOwnerWindow)
{
    System::ScopedHooks<Plugin::PluginHooks> hooks(Plugin::pluginHooks());
    // A distinctive id, so that finding it in the module later shows it came through this hook.
    Plugin::pluginHooks().getOwnerWindowId = [] { return std::uint64_t(0x3c00005); };
    System::Singleton<Plugin::InputService> input;
    // The module without settings is registered too, so that a list of one entry proves it was
    // left out.
    ASSERT_NE(input.getInstance()->registerPlugin(modulePath("noconfiginput")), nullptr);
    ASSERT_NE(input.getInstance()->registerPlugin(modulePath("testinput")), nullptr);
    Menu::SettingMenu menu;
    menu.createMenu();
    ASSERT_EQ(windows().itemLists.size(), 1u);
    const auto& list = *windows().itemLists.front();
    windows().refreshMenus();
    ASSERT_EQ(Platform::Ui::itemCount(list.menu), 1);
    EXPECT_NE(Platform::Ui::positionText(list.menu, 0).find(L"Test Input"), std::wstring::npos);
    // The first id of the list belongs to position 0, which is the one plug-in that has settings.
    EXPECT_TRUE(windows().runCommand(list.firstId));

    // Asks the loaded module itself for the window id it was given, so the whole way from menu to
    // plug-in is covered.
    EXPECT_EQ(TestModules::call<std::uint64_t>(modulePath("testinput"), "TestConfigWindow"), 0x3c00005u);
}

// A general plug-in's configuration entry goes before the input plug-ins and gets the main window.
TEST_F(SettingMenuTest, GeneralPluginConfigurationComesFirst)
{
    // Created before the plug-in is installed, since the installation needs the service to be
    // there.
    System::Singleton<Plugin::CommonPluginService> common;
    TestModules::InstalledCommonPlugin plugin("testcommon");
    Plugin::pluginHooks().getMainWindowId = [] { return std::uint64_t(0x3c00009); };
    System::Singleton<Plugin::InputService> input;
    ASSERT_NE(input.getInstance()->registerPlugin(modulePath("testinput")), nullptr);
    Menu::SettingMenu menu;
    menu.createMenu();
    ASSERT_EQ(windows().itemLists.size(), 1u);
    const auto& list = *windows().itemLists.front();
    windows().refreshMenus();
    ASSERT_EQ(Platform::Ui::itemCount(list.menu), 2);
    EXPECT_NE(Platform::Ui::positionText(list.menu, 0).find(L"設定項目"), std::wstring::npos);
    EXPECT_NE(Platform::Ui::positionText(list.menu, 1).find(L"Test Input"), std::wstring::npos);
    // Runs the entry at position 0, which is the general plug-in's, and the plug-in's own record
    // of calls then shows that it was reached.
    EXPECT_TRUE(windows().runCommand(list.firstId));
    EXPECT_EQ(plugin.calls(), "IG");
}

// Without an input plug-in that has settings the entry is there, greyed.
TEST_F(SettingMenuTest, PluginSettingsGreyWithoutPluginsThatHaveSettings)
{
    // Both states are tried with a new service and a new menu each time, so the first module is
    // not registered in the second pass.
    for (const bool withSettings : {false, true}) {
        SCOPED_TRACE(withSettings);
        System::Singleton<Plugin::InputService> input;
        ASSERT_NE(input.getInstance()->registerPlugin(modulePath(withSettings ? "testinput" : "noconfiginput")),
                  nullptr);
        Menu::SettingMenu menu;
        menu.createMenu();
        Window::WindowMenu& settings = top(3);
        const int count = Platform::Ui::itemCount(settings.menu);
        // Stays -1 when no text matches, which the assertion below catches before the position is
        // used.
        int position = -1;
        for (int i = 0; i < count; ++i) {
            if (Platform::Ui::positionText(settings.menu, i).find(L"プラグイン設定") != std::wstring::npos) {
                position = i;
            }
        }
        ASSERT_GE(position, 0);
        // Position and caption are the same in both passes; only the enabled state depends on the
        // registered plug-in.
        EXPECT_EQ(Platform::Ui::isPositionEnabled(settings.menu, position), withSettings);
        // A modal dialog disables the main window and enables it again: the grey stays.
        { Window::ModalWindowScope scope; }
        EXPECT_EQ(Platform::Ui::isPositionEnabled(settings.menu, position), withSettings);
        // Empties the settings menu, so the next pass does not find this pass's entries in it.
        settings.DeleteMenuItem();
    }
}

// The dialog entries in bar order before the separator and the plug-ins'
// sub-menu; each is a shortcut without a key and opens its dialog titled with its caption.
TEST_F(SettingMenuTest, DialogEntriesOpenTheirDialogsTitledWithTheirCaptions)
{
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    System::Singleton<Plugin::InputService> input;
    System::Singleton<System::Logger> logger;
    System::Singleton<Translate::TranslateService> translate;
    System::Singleton<Media::Direct3DService> direct3D;
    Menu::SettingMenu menu;
    menu.createMenu();
    // Listed in menu order, because index i is used as an offset from the first of these entries.
    const std::vector<std::wstring> captions = {
        L"入力プラグインの設定", L"バックアップ履歴の設定", L"キャッシュサイズの設定", L"ファイル出力の設定",
        L"共通操作の設定",       L"画面の設定",             L"ログの設定",             L"言語の設定",
    };
    const auto settings = top(3).menu;
    // After the six shortcut and menu-definition entries.
    const int first = 6;
    // With 8 captions after 6 entries this is 14: the separator's position. The plug-in sub-menu
    // follows at 15, which makes 16 items in all.
    const int end = first + static_cast<int>(captions.size());
    ASSERT_EQ(Platform::Ui::itemCount(settings), end + 2);
    EXPECT_TRUE(Platform::Ui::isSeparatorAt(settings, end));
    EXPECT_NE(Platform::Ui::positionText(settings, end + 1).find(L"プラグイン設定"), std::wstring::npos);
    std::vector<std::wstring> titles;
    // Closes each dialog right after noting its title, as the command does not return while the
    // dialog is open.
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        titles.push_back(window.windowTitle().toStdWString());
        Platform::Ui::pressDialogCommand(window, 2);
    });
    for (std::size_t i = 0; i < captions.size(); ++i) {
        SCOPED_TRACE(System::wideToUtf8(captions[i]));
        EXPECT_NE(Platform::Ui::positionText(settings, first + static_cast<int>(i)).find(captions[i]),
                  std::wstring::npos);
        // Looks for a shortcut whose name ends with the caption. The name must be longer than the
        // caption, which demands a prefix and also keeps the start position of the comparison from
        // wrapping below zero.
        const Window::Shortcut* found = nullptr;
        for (const auto& entry : shortcuts().getEntries()) {
            if (entry.name.size() > captions[i].size() &&
                entry.name.compare(entry.name.size() - captions[i].size(), captions[i].size(), captions[i]) == 0) {
                found = &entry;
            }
        }
        ASSERT_NE(found, nullptr);
        // Checks both the default key and the current one, so a key assigned in either place
        // fails.
        EXPECT_EQ(found->defaultCode, 0);
        EXPECT_EQ(found->code, 0);
        // Emptied for each entry, so the comparison shows that this command opened exactly one
        // dialog with the right title.
        titles.clear();
        EXPECT_TRUE(windows().runCommand(found->commandId));
        EXPECT_EQ(titles, std::vector<std::wstring>{captions[i]});
    }
    // Removed before the local title list it refers to goes out of scope.
    Platform::Ui::setDialogDriver({});
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
