#include "render/RenderService.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "RenderWorkerFixture.h"
#include "core/WorkerThread.h"
#include "media/AudioBuffer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"

namespace {

using Render::RenderTaskType;
using RenderTest::Gate;
using RenderTest::Journal;

class RenderServiceTest : public RenderTest::ServicesTest {
public:
    RenderServiceTest() { scene().width = scene().height = 16; }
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

TEST_F(RenderServiceTest, StopPlayerDropsOnlyQueuedPlaybackRequests)
{
    auto& video = service().getVideoWorker();
    auto& audio = service().getAudioWorker();
    Journal journal;
    Gate videoBusy, audioBusy, release;
    video.requestRenderingFrame(RenderTaskType::Single, 0, 0, [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
        videoBusy.open();
        release.wait();
    });
    audio.requestRenderingAudio(RenderTaskType::Single, 0, 0, [&](std::int32_t, Media::AudioBuffer&) {
        audioBusy.open();
        release.wait();
    });
    ASSERT_TRUE(videoBusy.wait());
    ASSERT_TRUE(audioBusy.wait());
    for (const auto type : {RenderTaskType::EditPlayback, RenderTaskType::ScenePlayback, RenderTaskType::EditPreview}) {
        const std::string key = std::to_string(static_cast<int>(type));
        video.requestRenderingFrame(type, 0, 0, [&journal, key](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
            journal.add("video " + key);
        });
        audio.requestRenderingAudio(type, 0, 0,
                                    [&journal, key](std::int32_t, Media::AudioBuffer&) { journal.add("audio " + key); });
    }
    service().stopPlayer();
    release.open();
    video.getThread().waitIdle();
    audio.getThread().waitIdle();
    auto entries = journal.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"audio 1", "video 1"}));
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
