#include <gtest/gtest.h>

#include <cstdint>

#include "command/EditCommand.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "render/RenderWorkerFixture.h"

namespace {

// The toggles reach the video worker's settings, which it saves with the user settings.
class ViewToggleTest : public RenderTest::ServicesTest {
protected:
    System::Singleton<Render::RenderService> render;
};

TEST_F(ViewToggleTest, TogglesWriteTheVideoWorkersSettings)
{
    auto& worker = render.getInstance()->getVideoWorker();
    const struct {
        void (*command)(bool);
        std::int32_t Render::RenderVideoWorker::*setting;
    } cases[] = {
        {&Edit::EditCommand::setGridXY, &Render::RenderVideoWorker::gridXY},
        {&Edit::EditCommand::setCameraGrid, &Render::RenderVideoWorker::cameraGrid},
        {&Edit::EditCommand::setCameraFreeView, &Render::RenderVideoWorker::cameraFreeView},
        {&Edit::EditCommand::setVisibleClippingObjectView, &Render::RenderVideoWorker::visibleClippingObjectValue},
    };
    for (const auto& c : cases) {
        for (const bool enable : {true, false, true}) {
            c.command(enable);
            EXPECT_EQ(worker.*c.setting, enable ? 1 : 0);
        }
    }
}

}  // namespace
