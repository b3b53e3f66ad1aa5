#include "window/ModalWindowScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "platform/ui/Window.h"

#include <QDialog>
#include <QPushButton>

namespace {

class ModalWindowScopeTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    Platform::Ui::Window& make(bool enabled, bool shown)
    {
        windows.push_back(std::make_unique<Platform::Ui::Window>());
        Platform::Ui::Window& window = *windows.back();
        window.resize(120, 80);
        window.setEnabled(enabled);
        if (shown) {
            window.show();
        }
        return window;
    }

    std::string states() const
    {
        std::string text;
        for (const auto& window : windows) {
            text += window->isEnabled() ? 'E' : '-';
            text += window->isVisible() ? 'V' : 'h';
            text += ' ';
        }
        return text;
    }

    std::vector<std::unique_ptr<Platform::Ui::Window>> windows;
};

// Every window of the program is disabled while the scope lives, hidden ones
// too without being shown; afterwards exactly those it disabled come back.
TEST_F(ModalWindowScopeTest, EnablesAgainExactlyWhatItDisabled)
{
    make(true, true);    // the main window
    make(true, true);    // a floating panel
    make(false, true);   // a floating panel its owner disabled
    make(true, false);   // a hidden floating panel
    ASSERT_EQ(states(), "EV EV -V Eh ");
    {
        const Window::ModalWindowScope modal;
        EXPECT_EQ(states(), "-V -V -V -h ");
    }
    EXPECT_EQ(states(), "EV EV -V Eh ");
}

// An inner box leaves the windows disabled until the outer one closes.
TEST_F(ModalWindowScopeTest, NestedScopesReleaseOnlyAtTheOuterEnd)
{
    make(true, true);
    make(true, true);
    auto outer = std::make_unique<Window::ModalWindowScope>();
    {
        const Window::ModalWindowScope inner;
        EXPECT_EQ(states(), "-V -V ");
    }
    EXPECT_EQ(states(), "-V -V ");
    outer.reset();
    EXPECT_EQ(states(), "EV EV ");
}

// A floating window rebuilt while the box was open is gone at its end; the
// scope touches only the windows that still exist.
TEST_F(ModalWindowScopeTest, WindowGoneMeanwhileIsLeftAlone)
{
    make(true, true);
    make(true, true);
    {
        const Window::ModalWindowScope modal;
        windows.pop_back();
        make(true, true);  // the rebuilt one, made while the box is open
    }
    EXPECT_EQ(states(), "EV EV ");
}

// Boxes owned by a window take input while it is disabled: one opened inside
// the scope, and one already open when an inner scope began.
TEST_F(ModalWindowScopeTest, BoxesOwnedByADisabledWindowTakeInput)
{
    Platform::Ui::Window& main = make(true, true);
    QDialog before(main.widget());
    before.show();
    const Window::ModalWindowScope modal;
    QDialog box(main.widget());
    auto* button = new QPushButton("OK", &box);
    box.show();
    EXPECT_TRUE(box.isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(before.isEnabled());
    EXPECT_FALSE(main.isEnabled());
}

}  // namespace
