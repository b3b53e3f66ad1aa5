/*
 * Runs frames of fake objects through a real video worker and checks which thread does what, in
 * which order, and what survives an exception. The fakes write into a shared log that keeps
 * render-thread and object-thread entries apart, so each list has a definite order. A frame starts
 * on the worker's main thread, which hands object work to the object thread, and the callback
 * comes last on that second thread. Hooks on individual fakes supply pictures or raise errors.
 */
#include "render/RenderVideoWorker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RenderWorkerFixture.h"
#include "VideoSectionFakes.h"
#include "core/LogCapture.h"
#include "core/WorkerThread.h"
#include "project/EditLock.h"

namespace {

using Render::RenderTaskType;
using RenderTest::Gate;

// Frames of a scene of recording fakes, rendered through the real worker.
class RenderWorkerSectionTest : public RenderTest::ServicesTest {
public:
    RenderWorkerSectionTest()
    {
        // The worker looks scenes up by id in the edited project, so the builder's scene has to be
        // entered there before a frame is requested.
        edit().project.scenes[builder.scene->id] = builder.scene;
        std::promise<std::thread::id> id;
        video.getObjectThread().postTask([&] { id.set_value(std::this_thread::get_id()); });
        // Blocks until the posted task has run, so the id is known before the first frame and the
        // promise outlives its use.
        objectThreadId = id.get_future().get();
        std::promise<std::thread::id> main;
        video.getThread().postTask([&] { main.set_value(std::this_thread::get_id()); });
        log.renderThread = main.get_future().get();
    }
    // Stops the worker while the log, the builder and the fields its callbacks write to still
    // exist.
    ~RenderWorkerSectionTest() override { video.stop(); }

    // Renders a still frame; the log entry "callback" is the callback's.
    bool render(std::int32_t frame)
    {
        Gate called;
        bool reached = false;
        video.requestRenderingFrame(RenderTaskType::EditPreview, builder.scene->id, frame,
                                    [&](std::int32_t, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                        log.add("callback");
                                        callbackOnObjectThread = std::this_thread::get_id() == objectThreadId;
                                        size = {image.width, image.height};
                                        reached = true;
                                    });
        // Waiting for the main thread is enough although the callback runs on the object thread,
        // because the frame task does not end before its object tasks have. The callback's
        // references to locals depend on that.
        video.getThread().waitIdle();
        return reached;
    }

    SectionTest::SlotLog log;
    SectionTest::SceneBuilder builder{log};
    Render::RenderVideoWorker video{Media::Direct3DService::Get(), edit(), 1920 * 1080, {0.0f, 0.0f, 0.0f, 0.0f}};
    std::thread::id objectThreadId;
    bool callbackOnObjectThread = false;
    std::pair<std::uint32_t, std::uint32_t> size;
};

std::unique_ptr<Media::ResourceBuffer> smallPicture()
{
    return std::make_unique<Media::ResourceBuffer>(4, 4);
}

TEST_F(RenderWorkerSectionTest, EveryObjectsSlotsRunOnTheirThreadsBeforeTheCallback)
{
    LogCapture lines;
    for (std::int32_t layer : {0, 1}) {
        // The second argument adds a filter between input and output. Without it, as in the tests
        // below, effects.list holds the input at 0 and the output at 1.
        auto object = builder.input(layer, 1);
        static_cast<SectionTest::FakeEffect&>(*object->effects.list[0]).makeImage = smallPicture;
    }
    ASSERT_TRUE(render(12));
    // Two entries per object, one for the input and one for the filter; the output adds none.
    EXPECT_EQ(log.render, (std::vector<std::string>{"pre 0", "pre 0", "pre 1", "pre 1"}));
    // Each object's filter, then its output, make an anchor pass.
    const std::vector<std::string> object = {"input 0@12", "filter 0", "output 0 aside", "anchor 0", "anchor 0",
                                             "input 1@12", "filter 1", "output 1 aside", "anchor 1", "anchor 1",
                                             "callback"};
    EXPECT_EQ(log.object, object);
    EXPECT_TRUE(callbackOnObjectThread);
    // The frame has the scene's size, not that of the 4 by 4 pictures drawn into it.
    EXPECT_EQ(size, (std::pair<std::uint32_t, std::uint32_t>{64, 48}));
    EXPECT_TRUE(lines.contains("rendered video frame [12](3)"));
}

TEST_F(RenderWorkerSectionTest, ATaskRaisingMidWalkWaitsForTheObjectThreadBeforeItsBuffersGo)
{
    // The gate forces the critical overlap: the first object's output is held on the object thread
    // until the second object's pre-input is about to throw on the render thread.
    LogCapture lines;
    Gate raised;
    struct Write {
        bool waited = false;
        bool frameStillOpen = false;
        bool targetIntact = false;
    } write;
    auto first = builder.input(0);
    auto& firstInput = static_cast<SectionTest::FakeEffect&>(*first->effects.list[0]);
    firstInput.makeImage = smallPicture;
    static_cast<SectionTest::FakeEffect&>(*first->effects.list[1]).onOutput =
        [&](Render::RenderVideoTargetObject&, Media::RenderBuffer& target, Media::ResourceBuffer&) {
            // Held until the render thread has raised: the frame task is unwinding now.
            write.waited = raised.wait();
            write.frameStillOpen = video.getCurrentReadSection() != nullptr;
            write.targetIntact = target.texture && target.width == 64 && target.height == 48;
            // A real GPU write, so the target has to be alive here and not merely have plausible
            // fields.
            Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
            const float clear[4] = {1.0f, 0.0f, 0.0f, 1.0f};
            Media::Direct3DService::Get().context->clearRenderTargetView(target.createRenderTargetView(), clear);
        };
    auto second = builder.input(1);
    static_cast<SectionTest::FakeEffect&>(*second->effects.list[0]).onPreInput = [&](Render::RenderVideoTargetObject&) {
        // Opened before the throw, otherwise the output hook would sit waiting until the watchdog
        // ran out.
        raised.open();
        throw std::runtime_error("pre-input failed");
    };
    EXPECT_FALSE(render(0)) << "a failed frame calls nobody back";
    EXPECT_TRUE(write.waited);
    EXPECT_TRUE(write.frameStillOpen) << "the frame task left before its object task wrote";
    EXPECT_TRUE(write.targetIntact);
    EXPECT_TRUE(lines.contains("[RenderVideoWorker] exception.\npre-input failed"));
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
    // The worker goes on.
    static_cast<SectionTest::FakeEffect&>(*second->effects.list[0]).onPreInput = nullptr;
    // The first object's output hook is still set, but its gate stays open, so it passes at once.
    EXPECT_TRUE(render(1));
}

TEST_F(RenderWorkerSectionTest, AnObjectRaisingOnItsThreadLosesOnlyItself)
{
    LogCapture lines;
    auto failing = builder.input(0);
    static_cast<SectionTest::FakeEffect&>(*failing->effects.list[0]).makeImage =
        []() -> std::unique_ptr<Media::ResourceBuffer> { throw std::runtime_error("input failed"); };
    auto drawn = builder.input(1);
    static_cast<SectionTest::FakeEffect&>(*drawn->effects.list[0]).makeImage = smallPicture;
    ASSERT_TRUE(render(0));
    EXPECT_EQ(log.render, (std::vector<std::string>{"pre 0", "pre 1"}));
    // Object 0 stops after its input, with no output or anchor entry, while object 1 and the
    // callback go on as usual. Its pre-input is still logged above because that ran before the
    // failure.
    const std::vector<std::string> object = {"input 0@0", "input 1@0", "output 1 aside", "anchor 1", "callback"};
    EXPECT_EQ(log.object, object);
    EXPECT_EQ(lines.count("ERROR|Worker::WorkerThread::processTask|[RenderObjectWorkerVideo] exception.\ninput failed"),
              1);
}

}  // namespace
