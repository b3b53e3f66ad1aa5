/*
 * Checks scene pictures that are asked for while another scene's frame is being made. The fixture
 * puts one object into scene A; a test hangs its request on that object's asker->onPreInput, and
 * renderA then renders frame 0 of A, so the request for scene B runs inside A's own preparation.
 * What B's effects see, the order of drawing and hand-overs, and the finished pixels are recorded
 * by the callbacks and checked once the worker is idle. Separately, the last test covers reading a
 * scene id out of a media name.
 */
#include "render/RenderVideoWorker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "RenderWorkerFixture.h"
#include "VideoSectionFakes.h"
#include "core/LogCapture.h"
#include "core/WorkerThread.h"
#include "media/ImageBuffer.h"
#include "render/SceneSubRender.h"

namespace {

using Render::RenderTaskType;
using RenderTest::Gate;
using RenderTest::Journal;

// Reads four 16-bit half floats, 8 bytes a pixel, from the row that starts at y * pitch; pixel (7,
// 3) lies at 3 * pitch + 56. The position is not checked, so it must lie inside the image.
ShaderTest::Pixel pixelOf(const Media::ImageBuffer& image, std::uint32_t x, std::uint32_t y)
{
    std::uint16_t h[4];
    std::memcpy(h, image.pixels.as<std::uint8_t>() + std::size_t(y) * image.pitch + x * 8, 8);
    return {ShaderTest::fromHalf(h[0]), ShaderTest::fromHalf(h[1]), ShaderTest::fromHalf(h[2]),
            ShaderTest::fromHalf(h[3])};
}

void expectPixel(const ShaderTest::Pixel& got, const ShaderTest::Pixel& want, const std::string& what)
{
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(got[c], want[c], 1e-3) << what << " channel " << c;
    }
}

// Scene A (the current one) with one object whose preparation starts the
// sub-renders; scene B beside it.
class SubRenderTest : public RenderTest::ServicesTest {
public:
    SubRenderTest()
    {
        scene().width = 16;
        scene().height = 8;
        scene().background = {1.0f, 0.0f, 0.0f, 1.0f};
        other = edit().project.getOrCreateScene(1);
        other->width = 8;
        other->height = 4;
        // Straight alpha; the pictures hold it premultiplied, so B reads back as {0.1, 0.2, 0.3,
        // 0.5}.
        other->background = {0.2f, 0.4f, 0.6f, 0.5f};
        // Set before input(0), so that the object lands in A and not in the builder's own scene.
        asking.scene = edit().getCurrentScene();
        asker = std::static_pointer_cast<SectionTest::FakeEffect>(asking.input(0)->effects.list.front());
        drawn.scene = other;
    }

    // Renders frame 0 of A and waits for its callback.
    void renderA()
    {
        Gate done;
        video.requestRenderingFrame(RenderTaskType::Single, scene().id, 0,
                                    [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { done.open(); });
        // A failure here leaves renderA alone, not the calling test, which goes on with its own
        // checks.
        ASSERT_TRUE(done.wait());
        // The gate opening does not mean that the thread has finished; after this wait the tests
        // can read what the effects recorded.
        video.getThread().waitIdle();
    }

    Render::RenderVideoWorker video{Media::Direct3DService::Get(), edit(), 1 << 20, {0.0f, 0.0f, 0.0f, 0.0f}};
    SectionTest::SlotLog slots;
    SectionTest::SceneBuilder asking{slots};
    SectionTest::SceneBuilder drawn{slots};
    std::shared_ptr<Edit::Scene> other;
    std::shared_ptr<SectionTest::FakeEffect> asker;
};

TEST_F(SubRenderTest, ASceneImageIsTheOtherScenesPicture)
{
    struct Case {
        const char* name;
        bool self;
        std::uint32_t width;
        std::uint32_t height;
        ShaderTest::Pixel pixel;
        const char* warning;
    };
    const Case cases[] = {
        {"scene B inside A", false, 8, 4, {0.1f, 0.2f, 0.3f, 0.5f}, nullptr},
        {"A inside A gives the cleared background", true, 16, 8, {1.0f, 0.0f, 0.0f, 1.0f},
         "WARN|Render::RenderWorkerBase::RenderSection::RenderSection|recursive scene. index=0 num=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::shared_ptr<Media::ImageBuffer> image;
        // Captures this round's locals by reference, so it must be replaced before another render;
        // the next round does so ahead of renderA.
        asker->onPreInput = [&](Render::RenderVideoTargetObject&) {
            image = Render::renderSceneFrameAndWait(video, c.self ? scene() : *other, 0);
        };
        renderA();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        expectPixel(pixelOf(*image, 0, 0), c.pixel, "corner");
        expectPixel(pixelOf(*image, c.width - 1, c.height - 1), c.pixel, "far corner");
        std::vector<std::string> warnings;
        for (const auto& line : log.snapshot()) {
            if (line.message.find("recursive") != std::string::npos) {
                warnings.push_back(line.text("|"));
            }
        }
        if (c.warning) {
            EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
}

TEST_F(SubRenderTest, ARenderAtAnotherTimeEvaluatesThereAndLooksUpItsFrame)
{
    // At frame 12 the three objects are in mid-run, on their last frame, and already over since
    // frame 11.
    auto running = drawn.input(0);
    running->frame.end = 20;
    auto ending = drawn.input(1);
    ending->frame.start = 5;
    ending->frame.end = 12;
    auto gone = drawn.input(2);
    gone->frame.end = 11;
    struct Seen {
        std::int32_t frame = -1;
        double time = -1.0;
        double beyond = -1.0;
    };
    std::vector<Seen> seen(3);
    for (std::size_t i = 0; i < 3; ++i) {
        auto& effect = static_cast<SectionTest::FakeEffect&>(*drawn.scene->layers.getEntry(std::int32_t(i))
                                                               .objects.front()
                                                               ->effects.list.front());
        // i is copied because it changes with the loop; seen is held by reference, so it is
        // refilled below but not replaced.
        effect.onPreInput = [&seen, i](Render::RenderVideoTargetObject& context) {
            seen[i] = {context.frame, context.time, context.timeBeyondFrame};
        };
    }
    for (const bool atTime : {false, true}) {
        SCOPED_TRACE(atTime ? "renderSceneAtTime" : "renderSceneBuffer");
        // Back to -1, so that values from the first round cannot pass for the second, above all
        // for the object that must not be looked up.
        seen.assign(3, Seen{});
        std::promise<std::uint32_t> width;
        asker->onPreInput = [&](Render::RenderVideoTargetObject&) {
            if (atTime) {
                // Given 12.5 alone, this call has to arrive at frame 12 itself; renderSceneBuffer
                // is told both.
                video.renderSceneAtTime(*other, 12.5, 100, nullptr,
                                        [&](Media::RenderBuffer* buffer) { width.set_value(buffer->width); });
            } else {
                auto buffer = video.renderSceneBuffer(*other, 12, 12.5, 100);
                // The buffer may come back before it is drawn, so its width is read in a task
                // posted behind the drawing.
                video.postObjectTask([&, buffer] { width.set_value(buffer->width); });
            }
        };
        renderA();
        EXPECT_EQ(width.get_future().get(), 8u);
        EXPECT_EQ(seen[0].frame, 12);
        EXPECT_DOUBLE_EQ(seen[0].time, 12.5);
        EXPECT_DOUBLE_EQ(seen[0].beyond, 0.0);
        // Past its last frame an object is evaluated there, the rest kept aside.
        EXPECT_EQ(seen[1].frame, 12);
        EXPECT_DOUBLE_EQ(seen[1].time, 12.0);
        EXPECT_DOUBLE_EQ(seen[1].beyond, 0.5);
        EXPECT_EQ(seen[2].frame, -1) << "an object that ended before frame 12 is not looked up";
    }
}

// Each hand-over runs after its own section's drawing and before what the
// asking object posts next; the buffer is complete for a later task.
TEST_F(SubRenderTest, HandOversFollowTheirSectionsTasks)
{
    Journal journal;
    auto object = drawn.input(0);
    static_cast<SectionTest::FakeEffect&>(*object->effects.list[1]).onOutput =
        [&](Render::RenderVideoTargetObject&, Media::RenderBuffer&, Media::ResourceBuffer&) {
            journal.add("B drawn");
        };
    std::shared_ptr<Render::RenderVideoWorker::RenderingBuffer> buffer;
    ShaderTest::Pixel later{};
    asker->onPreInput = [&](Render::RenderVideoTargetObject&) {
        video.renderSceneImage(*other, 0, [&](std::shared_ptr<Media::ImageBuffer>) { journal.add("image"); });
        video.renderSceneAtTime(*other, 1.0, 100, nullptr, [&](Media::RenderBuffer*) { journal.add("at time"); });
        // No hand-over here: the buffer is kept, and A's output reads it as a later task.
        buffer = video.renderSceneBuffer(*other, 2, 2.0, 100);
    };
    std::static_pointer_cast<SectionTest::FakeEffect>(asking.scene->layers.getEntry(0).objects.front()->effects.list[1])
        ->onOutput = [&](Render::RenderVideoTargetObject&, Media::RenderBuffer&, Media::ResourceBuffer&) {
        journal.add("A drawn");
        later = RenderTest::texelOf(*buffer, 7, 3);
    };
    renderA();
    // B is drawn once per request, three times in all; A's own drawing comes last, although the
    // requests came from its preparation.
    const std::vector<std::string> expected = {"B drawn", "image", "B drawn", "at time", "B drawn", "A drawn"};
    EXPECT_EQ(journal.entries(), expected);
    expectPixel(later, {0.1f, 0.2f, 0.3f, 0.5f}, "the buffer read by a later task");
}

TEST(SceneMediaName, GivesTheSceneIdOfStarNamesOnly)
{
    struct Case {
        const wchar_t* name;
        std::optional<std::int32_t> id;
    };
    // A star, digits, and a closing star if wanted. Id 0 is valid, so a name without an id gives
    // nullopt and not 0; a sign, missing digits or a number beyond 32 bits gives nullopt as well.
    const Case cases[] = {
        {L"*3", 3}, {L"*12*", 12}, {L"*0", 0}, {L"*", std::nullopt}, {L"**", std::nullopt},
        {L"*1a", std::nullopt}, {L"c:/a.avi", std::nullopt}, {L"", std::nullopt}, {L"*99999999999", std::nullopt},
        {L"*-1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Render::sceneIdOfMediaName(c.name), c.id) << std::string(c.name, c.name + std::wcslen(c.name));
    }
}

}  // namespace
