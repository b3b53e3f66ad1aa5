#include "command/DisplayMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/MenuFixture.h"
#include "window/WindowMenuManager.h"

namespace {

using DisplayMenuTest = MenuFixture;

// The three play items with their keys: Space, Ctrl+Space and Ctrl+Shift+Space,
// each a shortcut of the bar's item named after the top menu and its caption.
TEST_F(DisplayMenuTest, PlayItemsCarryTheirKeys)
{
    Menu::DisplayMenu menu;
    menu.createMenu();
    struct Case {
        const wchar_t* name;
        std::int32_t code;
    };
    const std::vector<Case> cases = {
        {L"表示:プレビュー再生・停止", 0x0020},
        {L"表示:プレビュー再生・一時停止", 0x4020},
        {L"表示:再生バッファの最大まで取得して再生", 0x6020},
    };
    for (const Case& c : cases) {
        const Window::Shortcut* found = nullptr;
        for (const auto& entry : shortcuts().getEntries()) {
            if (entry.name == c.name) {
                found = &entry;
            }
        }
        ASSERT_NE(found, nullptr) << "no shortcut of code " << c.code;
        EXPECT_EQ(found->defaultCode, c.code);
        EXPECT_EQ(found->code, c.code);
        EXPECT_TRUE(windows().hasCommand(found->commandId));
        EXPECT_EQ(shortcuts().find(c.code), found);
    }
    // Without the player the toggles do nothing, and nothing raises.
    EXPECT_TRUE(runLoopWith({[] { Menu::DisplayMenu::togglePlayback(true, false); }}));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
