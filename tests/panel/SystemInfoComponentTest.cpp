/*
 * Checks the text of the system info panel and the timer that refreshes it. Formatting is tested
 * alone with fixed figures. The fixture builds the services, then the panel, and shows the main
 * window, because the timer depends on the control being visible and having an area. The later
 * tests swap the control's query functions for their own, to count ticks or to force failures, and
 * then look at the text left in the control.
 */
#include "panel/tool/SystemInfoComponent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/resource/ResourceService.h"
#include "window/MouseCursor.h"
#include "window/WindowService.h"
#include "window/widget/TitleHeaderControl.h"

#include <QApplication>

namespace {

TEST(SystemInfoFormatTest, FiguresInTheirPlaces)
{
    struct Case {
        std::int32_t installedMB;
        std::int32_t videoMB;
        const wchar_t* expected;
    };
    // Installed and video memory come in MB and are shown in GB: 1536 / 1024 is 1.5 and becomes 2,
    // while 1535 / 1024 is just under 1.5 and becomes 1.
    const Case cases[] = {
        {16384, 0,
         L"CPU: Test CPU\nMEM: 100.5MB / 2048.0MB / 16GB\n\nGPU: Test GPU\nMEM: 1.5MB / 10.0MB / 0GB"},
        // The nearest whole number of GB: a half goes up.
        {1536, 1535, L"CPU: Test CPU\nMEM: 100.5MB / 2048.0MB / 2GB\n\nGPU: Test GPU\nMEM: 1.5MB / 10.0MB / 1GB"},
        {1535, 8192, L"CPU: Test CPU\nMEM: 100.5MB / 2048.0MB / 1GB\n\nGPU: Test GPU\nMEM: 1.5MB / 10.0MB / 8GB"},
    };
    for (const Case& c : cases) {
        Component::SystemInfoFigures figures;
        figures.cpuName = L"Test CPU";
        // 100 MB and a half, so that the one decimal place shows: 100.5MB.
        figures.processBytes = 100 * 1048576ull + 524288;
        figures.availableBytes = 2048 * 1048576ull;
        figures.installedMB = c.installedMB;
        figures.gpuName = L"Test GPU";
        figures.videoUsageBytes = 1572864;
        // The second GPU figure is what remains of the budget, not the budget itself: usage of 1.5
        // MB plus 10 MB, less the usage, prints as 10.0MB.
        figures.videoBudgetBytes = 1572864 + 10 * 1048576ull;
        figures.videoMemoryMB = c.videoMB;
        EXPECT_EQ(Component::formatSystemInfo(figures), c.expected);
    }
}

// Builds the panel inside a real main window. Members are constructed in the order they are
// declared and destroyed in reverse, so that order is part of the setup.
class SystemInfoComponentTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    SystemInfoComponentTest()
    {
        // These entries go into the store before the panel exists, so they are already there when
        // it is constructed.
        System::IniFile& store = *Setting::getUserSettingStore();
        for (const auto& [key, value] : {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"},
                                         {"area", "4"}, {"hide", "0"}}) {
            store.getValue("Window.system.info", key).text = value;
        }
        // The optional holds the panel back until the settings above are written; a plain member
        // would be constructed before this body runs.
        panelHolder.emplace();
        layout(300);
        windows().getMainWindow()->show();
        QApplication::processEvents();
    }
    // The panel goes first, while the window, event and setting services are all still alive.
    ~SystemInfoComponentTest() override { panelHolder.reset(); }

    Window::WindowService& windows() { return *System::Singleton<Window::WindowService>::getInstance(); }
    Component::SystemInfoComponent& panel()
    {
        return *System::Singleton<Component::SystemInfoComponent>::getInstance();
    }
    // The separator is added on top, so the given height is what the panel itself gets. Passing
    // just the header height therefore leaves the control a height of 0.
    void layout(std::int32_t height)
    {
        windows().layoutWidth = 400 + Window::WindowService::separatorSize() - 2;
        windows().layoutHeight = height + Window::WindowService::separatorSize();
        windows().relayout(true);
    }

    // Declared ahead of the services so that the install folder with its conf files exists before
    // they start, and the variable list is reset only after they are gone.
    struct Installed {
        Installed() { TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"}); }
        ~Installed() { System::FileName::resetVariableList(); }
    } installed;
    System::Singleton<Setting::SettingService> settingsHolder;
    System::Singleton<Event::EventService> eventHolder;
    System::Singleton<Window::MouseCursor> cursorHolder;
    System::Singleton<Resource::ResourceService> resourceHolder;
    System::Singleton<Window::WindowService> windowHolder;
    // Last of the members, and empty until the constructor body fills it.
    std::optional<System::Singleton<Component::SystemInfoComponent>> panelHolder;
};

TEST_F(SystemInfoComponentTest, TimerRunsOnlyWhileTheControlShowsWithAnArea)
{
    Component::SystemInfoControl& view = *panel().view;
    EXPECT_TRUE(view.isTimerRunning());
    // The text waits for the first tick.
    EXPECT_TRUE(view.text.empty());
    panel().setVisible(false);
    EXPECT_FALSE(view.isTimerRunning());
    panel().setVisible(true);
    EXPECT_TRUE(view.isTimerRunning());
    // Only the header fits: the control has no height.
    layout(Control::TitleHeaderControl::getHeight());
    EXPECT_EQ(view.fullRect.height, 0);
    EXPECT_FALSE(view.isTimerRunning());
    layout(300);
    EXPECT_TRUE(view.isTimerRunning());
}

// The ticks come through the message loop while the panel shows, and stop with it.
TEST_F(SystemInfoComponentTest, TicksReachTheLoopOnlyWhileShown)
{
    Component::SystemInfoControl& view = *panel().view;
    int calls = 0;
    // Stands in for the real query and counts its calls, so a tick can be seen without reading the
    // text.
    view.queries.videoMemory = [&calls](std::uint64_t& budget, std::uint64_t& usage) -> Platform::Os::HResult {
        ++calls;
        budget = 0;
        usage = 0;
        return Platform::Os::kOk;
    };
    // Up to 3000 waits of 10 ms, ending at the first tick. The timer can only fire while events
    // are being processed, so sleeping alone would not do.
    for (int i = 0; i < 3000 && calls == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QApplication::processEvents();
    }
    ASSERT_GT(calls, 0) << "no tick within 30 seconds";
    EXPECT_FALSE(view.text.empty());
    panel().setVisible(false);
    // Cleared after hiding, so only ticks that arrive from here on are counted.
    calls = 0;
    // Well past one period: a timer left running would have ticked.
    for (int i = 0; i < 150; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QApplication::processEvents();
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(SystemInfoComponentTest, AFailingQueryLeavesTheTextEmpty)
{
    Component::SystemInfoControl& view = *panel().view;
    int videoCalls = 0;
    bool videoFails = false;
    view.queries.videoMemory = [&](std::uint64_t& budget, std::uint64_t& usage) -> Platform::Os::HResult {
        ++videoCalls;
        budget = 3 * 1048576ull;
        usage = 1048576;
        // Budget and usage are filled in even on failure, so the empty text can only come from the
        // result code. Its top bit is set, which marks an HRESULT as failed.
        return videoFails ? static_cast<Platform::Os::HResult>(0x887A0001) : Platform::Os::kOk;
    };
    // Called directly instead of waiting for a tick. No events are processed in this test, so the
    // timer cannot add calls to the count.
    view.updateTimerEvent();
    EXPECT_EQ(videoCalls, 1);
    // The process and machine figures are the system's own.
    const std::wstring memoryLine = L"\nGPU: ";
    ASSERT_NE(view.text.find(memoryLine), std::wstring::npos) << std::string(view.text.begin(), view.text.end());
    // Usage is 1 MB of a 3 MB budget, which leaves 2.0MB.
    EXPECT_NE(view.text.find(L"MEM: 1.0MB / 2.0MB / 0GB"), std::wstring::npos);
    videoFails = true;
    view.updateTimerEvent();
    EXPECT_TRUE(view.text.empty());
    // A failure does not stick: the next good update fills the text again. That also gives the
    // working set check below a text to lose.
    videoFails = false;
    view.updateTimerEvent();
    EXPECT_FALSE(view.text.empty());
    view.queries.workingSet = [](std::uint64_t&) { return Platform::Os::hresultFromErrno(2); };
    view.updateTimerEvent();
    EXPECT_TRUE(view.text.empty());
}

}  // namespace
