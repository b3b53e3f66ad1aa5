#include <gtest/gtest.h>

#include <cstdint>

#include "app/Hooks.h"
#include "command/EditCommand.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "effect/filter/BasicMove.h"
#include "effect/object/CameraControl.h"
#include "project/ProjectHooks.h"
#include "render/AnchorItemParam.h"
#include "render/MoviePlayer.h"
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

// The level meter item switches from the edit preview's state and sets both previews' flags,
// then has both previews laid out again.
TEST_F(ViewToggleTest, LevelMeterSwitchesBothPreviews)
{
    System::ScopedHooks<Edit::EditCommandHooks> hooks{Edit::editCommandHooks()};
    int relayouts = 0;
    Edit::editCommandHooks().relayoutPreviews = [&relayouts] { ++relayouts; };
    auto& player = render.getInstance()->getPlayer();
    player.visibleLevelMeter = 1;
    player.visibleLevelMeterScene = 0;
    for (const std::int32_t expected : {0, 1, 0}) {
        Edit::EditCommand::setVisibleLevelMeter();
        EXPECT_EQ(player.visibleLevelMeter, expected);
        EXPECT_EQ(player.visibleLevelMeterScene, expected);
    }
    EXPECT_EQ(relayouts, 3);
}

// The preview's buttons run the same commands through the effects' hooks: the camera's switches
// the free view, the clipping button the clipping objects' view.
TEST_F(ViewToggleTest, PreviewButtonsRunTheToggleCommands)
{
    System::ScopedHooks<Effect::EffectHooks> effectHooks{Effect::effectHooks()};
    System::ScopedHooks<Edit::ProjectHooks> projectHooks{Edit::projectHooks()};
    App::fillHooks();
    auto& worker = render.getInstance()->getVideoWorker();
    worker.cameraFreeView = 0;
    worker.visibleClippingObjectValue = 1;
    Effect::CameraControl camera;
    Anchor::AnchorItemParam button;
    button.event = 2;
    button.kind = 1;
    for (const std::int32_t expected : {1, 0}) {
        button.index = 200000001;
        EXPECT_TRUE(camera.anchorEvent(button, 0));
        EXPECT_EQ(worker.cameraFreeView, expected);
    }
    Effect::BasicMove move;
    for (const std::int32_t expected : {0, 1}) {
        button.index = 200000000;
        EXPECT_TRUE(move.anchorEvent(button, 0));
        EXPECT_EQ(worker.visibleClippingObjectValue, expected);
    }
}

}  // namespace
