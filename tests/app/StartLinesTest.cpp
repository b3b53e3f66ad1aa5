/*
 * Runs the whole application once and checks that the log view's oldest three entries are the
 * start line, the CPU line and the memory line. The lines are read from the logger while the
 * services still live, then compared after the run has ended.
 */
#include "app/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ApplicationState.h"
#include "core/Logger.h"
#include "core/Singleton.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/MessageBox.h"
#include "QtApplication.h"

namespace {

TEST(StartLinesTest, FirstViewEntriesAreTheStartLines)
{
    TestSupport::ensureQtApplication();

    // These flags are global to the process, so an earlier run may have left them set.
    System::applicationExceptionOccurred = false;
    System::applicationRestartRequested = false;
    Platform::Ui::setMessageBoxSink([](const Platform::Ui::MessageBoxRequest&) { return Platform::Ui::kResultOk; });
    // The view keeps its newest lines; room for every line of the start, however many services log.
    const std::filesystem::path data = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "quelmo2";
    // The setting has to be on disk before the application starts.
    std::filesystem::create_directories(data);
    std::ofstream(data / "quelmo2.ini") << "[Logger]\r\nMaxViewLine=100000\r\n";
    std::vector<std::string> oldestFirst;
    App::Application application;
    application.setLoopEntry([&] {
        auto* logger = System::Singleton<System::Logger>::getInstance();
        ASSERT_NE(logger, nullptr);
        // Held during the copy, since other threads may be logging.
        std::lock_guard<std::mutex> lock(logger->getMutex());
        const auto& view = logger->getViewList();
        // The view has its newest entry first, so it is walked backwards.
        for (auto it = view.rbegin(); it != view.rend(); ++it) {
            oldestFirst.push_back(it->text);
        }
        Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); });
    });
    EXPECT_EQ(application.run(), 0);
    Platform::Ui::setMessageBoxSink({});

    ASSERT_GE(oldestFirst.size(), 3u);
    const std::string prefix = "] [INFO] [wWinMain] ";
    EXPECT_NE(oldestFirst[0].find(prefix + "Application Start: Quelmo Vantor2 2.0.0 (2001000)"), std::string::npos)
        << oldestFirst[0];
    EXPECT_NE(oldestFirst[1].find(prefix + "CPU: "), std::string::npos) << oldestFirst[1];
    EXPECT_NE(oldestFirst[2].find(prefix + "Memory: "), std::string::npos) << oldestFirst[2];
    // Only a figure of exactly 0MB matches: "Memory: 10MB" has a 1 after the space.
    EXPECT_EQ(oldestFirst[2].find("Memory: 0MB"), std::string::npos) << oldestFirst[2];
}

}  // namespace
