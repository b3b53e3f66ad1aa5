/*
 * Builds small scenes from text and checks the object entries that edit inserts into a popup menu:
 * captions, grey state and what a chosen entry does. The scene text sets focus, selection and
 * groups, entries reads the state back from the platform menu, and choose runs the command stored
 * for an entry. The copy buffer and the focus object are changed directly where a case needs them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandHarness.h"
#include "QtApplication.h"
#include "core/Text.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "window/PopupMenu.h"

namespace {

// The object part of the panels' context menus over small scenes.
class ObjectContextMenuTest : public CommandTest::CommandHarness {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    // Counts up to a new scene id at each call, so that a case does not build on the scene of the
    // one before.
    void fresh(const std::string& text)
    {
        edit.setCurrentScene(++sceneId, false);
        build(text);
    }

    // "caption" for an enabled entry, "(caption)" for a grey one.
    static std::vector<std::string> entries(const Window::PopupMenu& menu)
    {
        std::vector<std::string> out;
        for (int i = 0; i < Platform::Ui::itemCount(menu.menu); ++i) {
            const std::string caption = System::wideToUtf8(Platform::Ui::positionText(menu.menu, i));
            out.push_back(Platform::Ui::isPositionEnabled(menu.menu, i) ? caption : "(" + caption + ")");
        }
        return out;
    }

    // Goes from position to command id, since the commands are keyed by id; at throws for an id
    // without a command. Grey state is not looked at here.
    static void choose(Window::PopupMenu& menu, int position)
    {
        menu.commands.at(Platform::Ui::positionCommand(menu.menu, position))();
    }

    std::int32_t sceneId = 0;
};

TEST_F(ObjectContextMenuTest, EditEntriesAreGreyWithoutTargetsAndPasteFollowsTheBuffer)
{
    struct Case {
        const char* scene;
        bool buffer;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"L0: 0-9", false, {"(切り取り)", "(コピー)", "(貼り付け)", "(削除)", "(複製)"}},
        {"L0: 0-9", true, {"(切り取り)", "(コピー)", "貼り付け", "(削除)", "(複製)"}},
        {"L0: 0-9 focus", false, {"切り取り", "コピー", "(貼り付け)", "削除", "複製"}},
        {"L0: 0-9 sel | L1: 0-9", false, {"切り取り", "コピー", "(貼り付け)", "削除", "複製"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        fresh(c.scene);
        edit.copyBuffer.objects.clear();
        if (c.buffer) {
            edit.copyBuffer.pushObject(*objectAt(0, 0));
        }
        Window::PopupMenu menu;
        edit.insertObjectEditMenu(menu);
        EXPECT_EQ(entries(menu), c.entries);
    }

    // Paste goes to the cursor layer and frame, with nothing selected.
    fresh("L0: 0-9");
    // The last case left the buffer empty, so this one object is pasted: its 10 frames from cursor
    // frame 40 give 40-49.
    edit.copyBuffer.pushObject(*objectAt(0, 0));
    scene().view.cursorLayer = 3;
    scene().view.cursorFrame = 40;
    Window::PopupMenu menu;
    edit.insertObjectEditMenu(menu);
    // Position 2 is the paste entry, counted from 0.
    choose(menu, 2);
    EXPECT_EQ(sceneText(), "L0: 0-9 | L3: 40-49 focus");
    edit.copyBuffer.objects.clear();
}

TEST_F(ObjectContextMenuTest, GroupEntriesAreFixedWhenBuilt)
{
    struct Case {
        const char* scene;
        std::vector<std::string> entries;
    };
    // Grouping needs two selected objects here; ungrouping needs a group on each selected one, or
    // on the focus object when nothing is selected.
    const Case cases[] = {
        {"L0: 0-9 sel", {"(グループ化)", "(グループ解除)"}},
        {"L0: 0-9 sel | L1: 0-9 sel", {"グループ化", "(グループ解除)"}},
        // One of two selected objects in a group: grey, although the command would ungroup it.
        {"L0: 0-9 g1 sel | L1: 0-9 sel", {"グループ化", "(グループ解除)"}},
        {"L0: 0-9 g1 sel | L1: 0-9 g1 sel", {"グループ化", "グループ解除"}},
        {"L0: 0-9 g1 focus | L1: 0-9 g1", {"(グループ化)", "グループ解除"}},
        {"L0: 0-9 focus", {"(グループ化)", "(グループ解除)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        fresh(c.scene);
        Window::PopupMenu menu;
        edit.insertGroupMenu(menu);
        EXPECT_EQ(entries(menu), c.entries);
    }

    // Built with a grouped focus object, the state stays while the scene changes;
    // choosing ungroups the focus object.
    fresh("L0: 0-9 g1 focus | L1: 0-9 g1");
    Window::PopupMenu menu;
    edit.insertGroupMenu(menu);
    // Takes away what enabled the second entry; the same menu is then read again.
    scene().view.focusObject.reset();
    EXPECT_EQ(entries(menu), (std::vector<std::string>{"(グループ化)", "グループ解除"}));
    scene().view.focusObject = objectAt(0, 0);
    choose(menu, 1);
    // The partner on layer 1 keeps g1.
    EXPECT_EQ(sceneText(), "L0: 0-9 focus | L1: 0-9 g1");
}

}  // namespace
