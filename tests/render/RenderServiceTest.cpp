#include "render/RenderService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>

#include "RenderWorkerFixture.h"
#include "core/WorkerThread.h"
#include "media/AudioBuffer.h"
#include "media/ImageCapture.h"
#include "media/ResourceBuffer.h"
#include "render/MoviePlayer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderVideoWorker.h"

namespace {

using Render::RenderTaskType;
using RenderTest::Journal;

class RenderServiceTest : public RenderTest::ServicesTest {
public:
    RenderServiceTest() { scene().width = scene().height = 16; }
    // The player's copy of a frame draws through the built-in shaders.
    struct Shaders {
        Shaders() { ShaderTest::shared(); }
    } shaders;
    System::Singleton<Render::RenderService> render;
    Render::RenderService& service() { return *System::Singleton<Render::RenderService>::getInstance(); }
};

TEST_F(RenderServiceTest, WorkersTakeTheirValuesFromTheSettingsFiles)
{
    auto& video = service().getVideoWorker();
    EXPECT_EQ(video.temporaryImageCacheSize, 16588800);
    // Shipped "ClippingObjectMask" 00000060: black at 0x60 / 255, premultiplied.
    const std::array<float, 4> mask = video.clippingMaskColor();
    EXPECT_FLOAT_EQ(mask[3], float(0x60) / 255.0f);
    EXPECT_EQ(mask[0], 0.0f);
    EXPECT_TRUE(video.visibleClippingObject()) << "\"VisibleClippingObject\" defaults to 1";
}

// The previous object's image is the video worker's last object image: one slot.
TEST_F(RenderServiceTest, TheObjectDrawnBeforeIsTakenOnce)
{
    Render::RenderVideoTargetObject context;
    EXPECT_FALSE(context.takeBeforeImage()) << "outside a section there is no slot";
    context.worker = &service().getVideoWorker();
    EXPECT_FALSE(context.takeBeforeImage());
    auto image = std::make_unique<Media::ResourceBuffer>(3, 2);
    const Media::ResourceBuffer* address = image.get();
    service().getVideoWorker().lastObjectImage() = std::move(image);
    const std::unique_ptr<Media::ResourceBuffer> taken = context.takeBeforeImage();
    EXPECT_EQ(taken.get(), address);
    EXPECT_FALSE(context.takeBeforeImage()) << "a second take in the same frame finds nothing";
    EXPECT_FALSE(service().getVideoWorker().lastObjectImage());
}

// The player's requests go through the real workers: their frames come back
// copied to the CPU, and the edits' stop takes them all away.
TEST_F(RenderServiceTest, ThePlayersFramesArriveAndStopPlayerClearsThem)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    scene().layers.lastFrame = 30;
    Render::MoviePlayer& player = service().getPlayer();
    // The clock stands still in its pre-roll, so however slowly the frames come none is late.
    Render::PlayClockSource still;
    still.counter = [] { return std::int64_t{0}; };
    still.frequency = 1000000;
    still.spinUntil = [](std::int64_t) {};
    player.setClockSourceForTesting(still);
    player.play(static_cast<std::int32_t>(RenderTaskType::EditPlayback), false);
    ASSERT_TRUE(player.isPlaying());
    {
        // Blocks that arrive before the tick ends go straight on to the sound
        // device; the audio worker waits for the tick so that all four stay queued.
        std::promise<void> tickDone;
        service().getAudioWorker().getThread().postTask([gate = tickDone.get_future().share()] { gate.wait(); });
        struct Release {
            std::promise<void>& done;
            ~Release() { done.set_value(); }
        } release{tickDone};
        player.onTimer();
    }
    service().getVideoWorker().getThread().waitIdle();
    service().getAudioWorker().getThread().waitIdle();
    EXPECT_EQ(player.getQueuedFrames(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(player.getQueuedAudio(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    const Render::MoviePlayer::FrameRecord* first = player.getPresentedFrame();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->capture, nullptr);
    EXPECT_EQ(first->capture->image.width, 16u);
    service().stopPlayer();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(scene().view.playing);
    EXPECT_TRUE(player.getQueuedFrames().empty());
    EXPECT_TRUE(player.getQueuedAudio().empty());
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(RenderServiceTest, AfterStopWorkersRequestsReturnAndNeverCallBack)
{
    service().stopWorkers();
    Journal journal;
    service().getVideoWorker().requestRenderingFrame(
        RenderTaskType::EditPreview, 0, 0,
        [&journal](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { journal.add("video"); });
    service().getAudioWorker().requestRenderingAudio(
        RenderTaskType::EditPreview, 0, 0, [&journal](std::int32_t, Media::AudioBuffer&) { journal.add("audio"); });
    service().getVideoWorker().getThread().waitIdle();
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_FALSE(service().getVideoWorker().getThread().isRunning());
    EXPECT_FALSE(service().getAudioWorker().getObjectThread().isRunning());
}

}  // namespace
