/*
 * Takes a plug-in's window from floating panel to docked panel in a real window service, through
 * mouse events and popup menus. The fixture answers the host's questions by hooks and copies the
 * test module into the plug-in folder; the test then stores the panel's state and builds the
 * plug-in service, whose client comes up floating. Choices on the floating header are queued, so
 * runPosted sits between a choice and its result.
 */
#include "plugin/CommonWindowClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "PanelWidgetFixture.h"
#include "TestModules.h"
#include "core/ScopedHooks.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonPluginService.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHooks.h"
#include "window/widget/TitleHeaderControl.h"

namespace common_window_panel_test {

namespace {

namespace fs = std::filesystem;

// Plug-in windows as panels of a real window service: a floating one keeps its header, whose
// menu is the floating window's own, and docks again from there.
class CommonWindowPanelTest : public PanelWidgetTest::PanelWidgetFixture {
protected:
    void SetUp() override
    {
        hooks->confirmTrustModule = [](const std::wstring&) { return true; };
        // A made-up id: the configuration call has to hand this same number to the module, which
        // keeps it in common_config_window.
        hooks->getMainWindowId = [] { return std::uint64_t(0x4200007); };
        fs::path target = fs::path(System::FileName::expandedPath(L"%Plugin%"));
        fs::create_directories(target);
        module = (target / "windowcommon.vnx2").wstring();
        // A copy from an earlier run may still be there, and without overwrite_existing copy_file
        // would fail on it.
        fs::copy_file(fs::path(TestModules::path("windowcommon", ".vnx2")), fs::path(module),
                      fs::copy_options::overwrite_existing);
    }

    // Stores the panel as visible and floating, with position and size, all as text. The test
    // calls it before it builds the plug-in service, so the client starts out floating.
    static void floatIn(const std::string& section)
    {
        System::IniFile& store = *Setting::getUserSettingStore();
        store.getValue(section, "floating").text = "1";
        store.getValue(section, "hide").text = "0";
        store.getValue(section, "x").text = "200";
        store.getValue(section, "y").text = "150";
        store.getValue(section, "w").text = std::to_string(kWidth);
        store.getValue(section, "h").text = std::to_string(kHeight);
    }

    // Null when no client has the name. The pointer is borrowed from the service's list, so look
    // the client up again after its panel is rebuilt.
    static Plugin::CommonWindowClient* named(Plugin::CommonPluginService& plugins, const std::wstring& name)
    {
        for (const auto& client : plugins.getWindowClients()) {
            if (client->name == name) {
                return client.get();
            }
        }
        return nullptr;
    }

    // A left click at client pixels of the window, through the dispatcher.
    static void clickIn(Platform::Ui::Window& window, int x, int y)
    {
        QWidget* widget = window.widget();
        // Client y counts from below whatever the widget holds above its client area, so the
        // height difference is added: with a widget 320 high and a client of 300, client y 12 is
        // widget y 32.
        const QPointF local(x, y + widget->height() - window.clientHeight());
        for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            // Qt's set of held buttons describes the state after the event, so the left button is
            // in it for the press and gone again for the release.
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton)
                                                                           : Qt::MouseButtons(Qt::NoButton);
            QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        }
    }

    // A variable of the module the host loaded.
    template <class T>
    T& variable(const char* name)
    {
        // The host already has the module loaded, so this open adds a reference to the same copy
        // and the close drops just that one. The result stays usable as long as the host keeps the
        // module.
        void* library = Platform::Os::openLibraryFile(System::wideToUtf8(module));
        auto* value = static_cast<T*>(Platform::Os::librarySymbol(library, name));
        Platform::Os::closeLibrary(library);
        return *value;
    }
    // Returns a copy of the module's call log, which later calls cannot change. Each configuration
    // adds a G.
    std::string calls() { return &variable<char>("common_calls"); }

    System::ScopedHooks<Plugin::PluginHooks> hooks{Plugin::pluginHooks()};
    System::Singleton<Plugin::ModuleService> trust;
    std::wstring module;
};

// Floating, the panel keeps its header above the plug-in's window; the header's menu is the
// floating window's own: "設定" runs the configuration, "ウィンドウを統合" rebuilds the panel docked
// around the same window, after the click has returned. Docked, the header's menu ends in "設定".
TEST_F(CommonWindowPanelTest, FloatingPanelDocksAgainFromItsHeader)
{
    floatIn("Window.窓B");
    Plugin::CommonPluginService plugins;
    Plugin::CommonWindowClient* client = named(plugins, L"窓B");
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(client->isFloating());
    Window::WindowFloating& floating = *client->getFloatingWindow();
    floating.getWindow().show();
    QApplication::processEvents();
    client->updateRect(true);
    const std::int32_t header = Control::TitleHeaderControl::getHeight();
    const Window::WindowRect kept = client->getWindowRect();
    EXPECT_EQ(kept.y, header);
    EXPECT_EQ(kept.x, 0);
    EXPECT_EQ(kept.height, client->rectangle.height - header);
    EXPECT_GT(kept.height, 0);

    const auto menu = [&](const std::wstring& choose) {
        return readPopup([&] { clickIn(floating.getWindow(), 12, 12); }, choose);
    };
    const auto settings = menu(L"設定");
    ASSERT_TRUE(settings.opened);
    EXPECT_EQ(settings.captions, (std::vector<std::wstring>{L"ウィンドウを統合", L"設定"}));
    // Choosing the entry has just queued the command; the module is called from here.
    runPosted();
    EXPECT_EQ(calls(), "IG");
    EXPECT_EQ(variable<std::uint64_t>("common_config_window"), 0x4200007u);
    EXPECT_EQ(client->getFloatingWindow(), &floating);

    ASSERT_TRUE(menu(L"ウィンドウを統合").opened);
    // Still the floating panel: the command is posted.
    EXPECT_EQ(named(plugins, L"窓B"), client);
    EXPECT_EQ(client->floating, 1);
    // The rebuild replaces the client and its floating window, so neither client nor floating may
    // be used after it.
    runPosted();

    std::vector<std::wstring> order;
    for (const auto& c : plugins.getWindowClients()) {
        order.push_back(c->name);
    }
    EXPECT_EQ(order, (std::vector<std::wstring>{L"窓A", L"窓C", L"窓B"}));
    Plugin::CommonWindowClient* docked = named(plugins, L"窓B");
    ASSERT_NE(docked, nullptr);
    EXPECT_FALSE(docked->isFloating());
    EXPECT_EQ(docked->getFloatingWindow(), nullptr);
    EXPECT_FALSE(docked->isHidden());
    EXPECT_EQ(docked->getWindowHandle(), 12u);
    EXPECT_EQ(docked->getPlugin(), plugins.getPluginList()[0].get());
    const auto& list = service().dock.docked;
    EXPECT_NE(std::find(list.begin(), list.end(), docked), list.end());
    EXPECT_EQ(Setting::getUserSettingStore()->getValue("Window.窓B", "floating").text, "0");

    // Docked, the header's menu is the panel menu, ending with "設定".
    service().layoutWidth = kWidth;
    service().layoutHeight = kHeight;
    // The docked rectangle gets its size here, from the layout size set above, and the click below
    // is aimed from that rectangle.
    service().relayout(true);
    ASSERT_GT(docked->rectangle.width, 0);
    EXPECT_EQ(docked->getWindowRect().y, docked->rectangle.y + header);
    const auto panelMenu = readPopup(
        [&] { clickIn(*service().getMainWindow(), docked->rectangle.x + 12, docked->rectangle.y + 12); }, L"設定");
    ASSERT_TRUE(panelMenu.opened);
    EXPECT_EQ(panelMenu.captions.back(), L"設定");
    // No runPosted this time: the configuration has run by the time readPopup returns.
    EXPECT_EQ(calls(), "IGG");
}

}  // namespace

}  // namespace common_window_panel_test
