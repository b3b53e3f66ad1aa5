#include "dialog/ErrorBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "QtApplication.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

namespace {

// While an error box is up the program's windows take no input; afterwards they do again.
TEST(ModalErrorBoxTest, WindowsAreDisabledOnlyWhileTheBoxIsUp)
{
    TestSupport::ensureQtApplication();
    Platform::Ui::Window window;
    window.show();
    std::vector<bool> enabledDuringBox;
    Platform::Ui::setMessageBoxSink([&](const Platform::Ui::MessageBoxRequest&) {
        enabledDuringBox.push_back(window.isEnabled());
        return Platform::Ui::kResultOk;
    });
    Dialog::showError("cannot open %s.", "a.avi");
    Platform::Ui::setMessageBoxSink({});
    EXPECT_EQ(enabledDuringBox, std::vector<bool>{false});
    EXPECT_TRUE(window.isEnabled());
}

}  // namespace
