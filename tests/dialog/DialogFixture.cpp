/*
 * Sets up and clears the state dialog tests share, and reads the period of a loop timer from the
 * kernel. The loop hooks file callbacks in timers under their descriptor, where armedPeriod()
 * finds it.
 */
#include "DialogFixture.h"

#include <sys/timerfd.h>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/FileName.h"
#include "platform/ui/Screen.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "window/ToolTips.h"

namespace DialogTest {

void DialogFixture::SetUpTestSuite()
{
    TestSupport::ensureQtApplication();
}

void DialogFixture::SetUp()
{
    TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
    settings_ = std::make_unique<System::Singleton<Setting::SettingService>>();
    // Nothing here waits on the descriptor; a callback runs only if a test calls it.
    hooks->addLoopHandle = [this](Sync::WaitHandle handle, std::function<void()> callback) {
        timers[handle.fd] = std::move(callback);
        return true;
    };
    hooks->removeLoopHandle = [this](Sync::WaitHandle handle) { timers.erase(handle.fd); };
    owner.setGeometry({100, 50, 1000, 700});
    owner.show();
    Platform::Ui::setCursorPosition(300, 200);
}

void DialogFixture::TearDown()
{
    Platform::Ui::setDialogDriver({});
    Window::ToolTips::reset();
    settings_.reset();
    System::FileName::resetVariableList();
}

// Also 0 with several timers, and -1 if the descriptor cannot be read as a timer.
long DialogFixture::armedPeriod() const
{
    if (timers.size() != 1) {
        return 0;
    }
    itimerspec spec{};
    if (timerfd_gettime(timers.begin()->first, &spec) != 0) {
        return -1;
    }
    // 1 s and 500,000,000 ns give 1,500.
    return spec.it_interval.tv_sec * 1000 + spec.it_interval.tv_nsec / 1000000;
}

}  // namespace DialogTest
