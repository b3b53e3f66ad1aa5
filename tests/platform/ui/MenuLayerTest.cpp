#include "platform/ui/Menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QtApplication.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessage.h"

#include <QMenu>

namespace {

using namespace Platform::Ui;

// Records what the window's procedure receives.
class Recorder final : public WindowHook {
public:
    bool windowProc(Window&, const Message& message) override
    {
        if (message.type == MessageType::Command || message.type == MessageType::InitMenuPopup) {
            received.push_back({message.type, message.key});
        }
        return true;
    }
    std::vector<std::pair<MessageType, int>> received;
};

class MenuLayerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }
};

TEST_F(MenuLayerTest, BarItemsSendTheirWholeIdAndOpeningSendsTheRefresh)
{
    Window window;
    Recorder recorder;
    window.setHook(&recorder);
    MenuHandle bar = createMenuBar();
    MenuHandle top = createPopupMenu();
    MenuHandle sub = createPopupMenu();
    ASSERT_TRUE(insertSubMenu(bar, -1, top, L"top"));
    ASSERT_TRUE(insertSubMenu(top, -1, sub, L"sub"));
    // Ids past 16 bits reach the window unchanged.
    const std::int32_t ids[] = {40000, 0x10000 + 40000, 0x7ffffff0};
    for (std::int32_t id : ids) {
        ASSERT_TRUE(appendItem(sub, id, L"item"));
    }
    setWindowMenuBar(window, bar);
    EXPECT_EQ(window.menuCount(), 1);
    for (std::int32_t id : ids) {
        EXPECT_TRUE(triggerItem(bar, id));
    }
    ASSERT_TRUE(popupBarMenu(bar, 0));
    static_cast<QMenu*>(top.widget())->hide();
    const std::vector<std::pair<MessageType, int>> expected = {
        {MessageType::Command, ids[0]},
        {MessageType::Command, ids[1]},
        {MessageType::Command, ids[2]},
        {MessageType::InitMenuPopup, 0},
    };
    EXPECT_EQ(recorder.received, expected);
    window.setHook(nullptr);
}

TEST_F(MenuLayerTest, AContextMenuSendsNothingAndAGoneMenuAnswersAsEmpty)
{
    Window window;
    Recorder recorder;
    window.setHook(&recorder);
    MenuHandle popup = createPopupMenu();
    MenuHandle sub = createPopupMenu();
    ASSERT_TRUE(appendItem(popup, 40000, L"a"));
    ASSERT_TRUE(insertSubMenu(popup, 0, sub, L"sub"));
    ASSERT_TRUE(appendItem(sub, 40001, L"b\tCtrl+B"));
    EXPECT_EQ(itemText(popup, 40001), L"b\tCtrl+B");
    EXPECT_TRUE(triggerItem(popup, 40000));
    EXPECT_TRUE(recorder.received.empty());
    EXPECT_TRUE(setItemEnabled(popup, 40001, false));
    EXPECT_FALSE(triggerItem(popup, 40001));

    // Deleting the item that opens a sub-menu destroys the sub-menu.
    ASSERT_TRUE(deleteItemAt(popup, 0));
    EXPECT_FALSE(sub.isAlive());
    EXPECT_EQ(itemCount(popup), 1);
    destroyMenu(popup);
    EXPECT_FALSE(popup.isAlive());
    EXPECT_EQ(itemCount(popup), -1);
    EXPECT_FALSE(appendItem(popup, 1, L"x"));
    EXPECT_FALSE(itemText(popup, 40000).has_value());
    EXPECT_FALSE(setItemChecked(sub, 40001, true));
    window.setHook(nullptr);
}

}  // namespace
