#include "media/RenderTargetWindow.h"
#include "platform/ui/GuiApplication.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// This file registers no toolkit application: the drawing layer must refuse instead of
// letting the toolkit end the process.
TEST(RenderTargetWindowWithoutToolkit, CreationRaisesNamingTheLayerCall)
{
    ASSERT_FALSE(Platform::Ui::GuiApplication::exists());
    Media::RenderTargetWindow window;
    try {
        window.createRenderTarget(nullptr);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("draw::WindowTarget::create() failed."), std::string::npos) << text;
        EXPECT_NE(text.find("HRESULT: 0x80004005"), std::string::npos) << text;
        EXPECT_NE(text.find("Media::RenderTargetWindow::createRenderTarget()"), std::string::npos) << text;
    }
    EXPECT_EQ(window.target, nullptr);
    EXPECT_EQ(window.getWindowTarget(), nullptr);
    // The style resources do not depend on a surface.
    EXPECT_EQ(window.brushes.background.get(), nullptr);
}

}  // namespace
