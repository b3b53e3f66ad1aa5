/*
 * Runs the timeline's selection and layer operations on scenes built from text. Selection
 * functions are called directly and judged by the objects they leave selected; layer operations go
 * through the harness's run, which also reports the undo steps they made. Moving to a new scene id
 * between cases keeps them apart. Renaming opens a dialog, so a driver has to be installed first
 * to answer it.
 */
#include "command/TimelineStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CommandHarness.h"
#include "QtApplication.h"
#include "core/EventService.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "project/Layer.h"

#include <QDialog>

namespace {

namespace Stand = Edit::TimelineStandIn;

class TimelineStandInTest : public CommandTest::CommandHarness {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    // The driver is set for the whole process, so it is cleared here lest a later test's dialog be
    // answered by it.
    ~TimelineStandInTest() override { Platform::Ui::setDialogDriver({}); }

    // The selected objects as "L<layer> <start>".
    std::vector<std::string> selected()
    {
        std::vector<std::string> out;
        for (const auto& object : scene().view.selection.objects) {
            out.push_back("L" + std::to_string(object->layer) + " " + std::to_string(object->frame.start));
        }
        return out;
    }
};

// Each adds to the selection; the locked layer is skipped where the timeline skips it.
TEST_F(TimelineStandInTest, SelectionsAddTheirObjects)
{
    struct Case {
        const char* name;
        std::function<void()> select;
        std::vector<std::string> selected;
    };
    // With the cursor at 15, "after" takes objects that start at 15 or later and "before" those
    // that end at 15 or earlier. End frames are inclusive, so 0-15 counts as both before and at
    // the cursor. The locked object 15-19 would otherwise match "all", "after" and "at".
    const std::vector<Case> cases = {
        {"all", &Stand::selectAllObjects, {"L0 0", "L0 20", "L2 15"}},
        {"after", &Stand::selectObjectsAfterCursor, {"L0 20", "L2 15"}},
        {"before", &Stand::selectObjectsBeforeCursor, {"L0 0"}},
        {"at", &Stand::selectObjectsAtCursor, {"L0 0", "L2 15"}},
    };
    std::int32_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.setCurrentScene(++id, false);
        // The cursor is 15; layer 1 is locked.
        build("L0: 0-15, 20-29 | L1 lock: 15-19 | L2: 15-25");
        scene().view.cursorFrame = 15;
        c.select();
        auto shown = selected();
        // The order of selection is not part of the expectation.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.selected);
    }
}

TEST_F(TimelineStandInTest, LayerOperationsAreUndoable)
{
    // Layers from 1 on move down by one, and the focus goes with its object.
    const auto result = run("L0: 0-9 | L1: 0-9 focus | L2: 5-9", [] { Stand::insertLayer(1); });
    EXPECT_EQ(result.scene, "L0: 0-9 | L2: 0-9 focus | L3: 5-9");
    EXPECT_EQ(result.steps, 1u);

    edit.setCurrentScene(2, false);
    const auto removed = run("L0: 0-9 | L1: 0-9 focus sel | L2: 5-9", [] { Stand::deleteLayer(1); });
    EXPECT_EQ(removed.scene, "L0: 0-9 | L1: 5-9");
    EXPECT_EQ(removed.steps, 1u);
    // The deleted object was selected, so the selection must let go of it too.
    EXPECT_TRUE(scene().view.selection.objects.empty());

    edit.setCurrentScene(3, false);
    // The one-field dialog lays out with the shipped style.
    std::filesystem::copy_file(std::filesystem::path(std::getenv("QV_BINARY_DIR")) / "bin" / "style.conf",
                               catalog.root / "style.conf", std::filesystem::copy_options::overwrite_existing);
    // The style file has to be copied before this load.
    System::Singleton<Setting::SettingService>::getInstance()->style.loadFile(L"%AppInstall%/style.conf", true);
    // Stands in for the user: it fills in the name only if the dialog has exactly one input, then
    // presses a command button.
    Platform::Ui::setDialogDriver([](QDialog& window) {
        const auto inputs = Platform::Ui::dialogInputs(window);
        if (inputs.size() == 1u) {
            Platform::Ui::setControlText(inputs[0], L"背景");
        }
        Platform::Ui::pressDialogCommand(window, 6);
    });
    const auto renamed = run("L0: 0-9", [] { Stand::renameLayer(0); });
    EXPECT_EQ(renamed.steps, 1u);
    EXPECT_EQ(scene().layers.getEntry(0).layer->name, L"背景");
}

}  // namespace
