/*
 * Runs the whole application once for each parameter, with a user style.conf that names the window
 * count, and compares the explorer components reported as created and as released. The recorder
 * collects both lists during run(), and a task posted at loop entry ends the loop, so the lists
 * are complete when run() has returned.
 */
#include "app/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ApplicationState.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/MessageBox.h"
#include "QtApplication.h"

namespace {

namespace fs = std::filesystem;

class ExplorerRecorder : public App::StartupObserver {
public:
    void creating(const std::string& row) override
    {
        // Searching backwards from position 0 can match only at the start of the row, so this is a
        // prefix test.
        if (row.rfind("Component::ExplorerComponent", 0) == 0) {
            created.push_back(row);
        }
    }
    void released(const std::string& row) override
    {
        if (row.rfind("Component::ExplorerComponent", 0) == 0) {
            releasedRows.push_back(row);
        }
    }
    std::vector<std::string> created;
    std::vector<std::string> releasedRows;
};

// The user's style.conf in the data folder sets how many explorer windows start-up makes.
class ExplorerWindowsTest : public testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        TestSupport::ensureQtApplication();
    }
};

TEST_P(ExplorerWindowsTest, StyleSettingGivesTheCount)
{
    const int count = GetParam();
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    const fs::path folder = fs::path(dataHome) / "quelmo2";
    fs::create_directories(folder);
    std::ofstream(folder / "style.conf", std::ios::binary) << "[Layout]\r\nExplorerWindowNum=" << count << "\r\n";

    // Both flags outlive a single run, so they are cleared in case an earlier test set them.
    System::applicationExceptionOccurred = false;
    System::applicationRestartRequested = false;
    Platform::Ui::setMessageBoxSink([](const Platform::Ui::MessageBoxRequest&) { return Platform::Ui::kResultOk; });
    ExplorerRecorder recorder;
    App::Application application;
    application.setObserver(&recorder);
    // Nothing else in this test ends the event loop.
    application.setLoopEntry([] { Platform::Ui::postTask([] { Platform::Ui::quitEventLoop(); }); });
    EXPECT_EQ(application.run(), 0);
    Platform::Ui::setMessageBoxSink({});

    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
        // A count of 3 gives the rows (0), (1) and (2); a count of 0 expects both lists to be
        // empty.
        expected.push_back("Component::ExplorerComponent(" + std::to_string(i) + ")");
    }
    EXPECT_EQ(recorder.created, expected);
    // Destroyed in list order.
    EXPECT_EQ(recorder.releasedRows, expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, ExplorerWindowsTest, testing::Values(0, 3));

}  // namespace
