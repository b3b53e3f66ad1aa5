#include "platform/ui/NativeWindow.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "QtApplication.h"
#include "platform/ui/Window.h"

namespace {

// The id plug-ins get is the toolkit's own native id of the window, the same on every call.
TEST(NativeWindowTest, IdIsTheWindowsNativeIdAndZeroWithoutOne)
{
    TestSupport::ensureQtApplication();
    EXPECT_EQ(Platform::Ui::nativeWindowId(nullptr), 0u);
    Platform::Ui::Window window;
    const std::uint64_t id = Platform::Ui::nativeWindowId(&window);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(id, static_cast<std::uint64_t>(window.widget()->winId()));
    EXPECT_EQ(Platform::Ui::nativeWindowId(&window), id);
}

}  // namespace
