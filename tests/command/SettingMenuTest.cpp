#include "command/SettingMenu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "MenuFixture.h"
#include "core/ScopedHooks.h"
#include "plugin/CommonPluginService.h"
#include "plugin/InputService.h"
#include "plugin/PluginHooks.h"
#include "plugin/TestModules.h"

namespace {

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
    Plugin::pluginHooks().getOwnerWindowId = [] { return std::uint64_t(0x3c00005); };
    System::Singleton<Plugin::InputService> input;
    ASSERT_NE(input.getInstance()->registerPlugin(modulePath("noconfiginput")), nullptr);
    ASSERT_NE(input.getInstance()->registerPlugin(modulePath("testinput")), nullptr);
    Menu::SettingMenu menu;
    menu.createMenu();
    ASSERT_EQ(windows().itemLists.size(), 1u);
    const auto& list = *windows().itemLists.front();
    windows().refreshMenus();
    ASSERT_EQ(Platform::Ui::itemCount(list.menu), 1);
    EXPECT_NE(Platform::Ui::positionText(list.menu, 0).find(L"Test Input"), std::wstring::npos);
    EXPECT_TRUE(windows().runCommand(list.firstId));

    EXPECT_EQ(TestModules::call<std::uint64_t>(modulePath("testinput"), "TestConfigWindow"), 0x3c00005u);
}

// A general plug-in's configuration entry goes before the input plug-ins and gets the main window.
TEST_F(SettingMenuTest, GeneralPluginConfigurationComesFirst)
{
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
    EXPECT_TRUE(windows().runCommand(list.firstId));
    EXPECT_EQ(plugin.calls(), "IG");
}

// Without an input plug-in that has settings the entry is there, greyed.
TEST_F(SettingMenuTest, PluginSettingsGreyWithoutPluginsThatHaveSettings)
{
    for (const bool withSettings : {false, true}) {
        SCOPED_TRACE(withSettings);
        System::Singleton<Plugin::InputService> input;
        ASSERT_NE(input.getInstance()->registerPlugin(modulePath(withSettings ? "testinput" : "noconfiginput")),
                  nullptr);
        Menu::SettingMenu menu;
        menu.createMenu();
        Window::WindowMenu& settings = top(3);
        const int count = Platform::Ui::itemCount(settings.menu);
        int position = -1;
        for (int i = 0; i < count; ++i) {
            if (Platform::Ui::positionText(settings.menu, i).find(L"プラグイン設定") != std::wstring::npos) {
                position = i;
            }
        }
        ASSERT_GE(position, 0);
        EXPECT_EQ(Platform::Ui::isPositionEnabled(settings.menu, position), withSettings);
        settings.DeleteMenuItem();
    }
}

}  // namespace
