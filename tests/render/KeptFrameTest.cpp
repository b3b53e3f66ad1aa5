// The frame after a filter object kept in the VRAM cache while everything drawn before it stays the
// same: whole frames rendered through the worker, with and without the kept frame, texel for
// texel, on a scene that changes and does not change from step to step; and the order in which
// the object thread meets the draws held back while the frame's key is written.
#include "render/KeptFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../media/ObjectShaderSupport.h"
#include "RenderWorkerFixture.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/ColorFilter.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/MovementLookup.h"
#include "effect/object/FilterObject.h"
#include "effect/object/ImageLoad.h"
#include "effect/object/VideoOutput.h"
#include "media/ImageService.h"
#include "plugin/InputService.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/ImageCache.h"
#include "render/MediaCacheClear.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderVideoWorker.h"
#include "render/VideoRenderSectionHost.h"
#include "render/VramCache.h"

namespace kept_frame_test {

namespace {

using RenderTest::Gate;
using ShaderTest::Image;
using ShaderTest::Pixel;

// The picture is half the frame in each direction, so a photograph moved sideways by less than 24
// pixels still covers the middle texel, which the tests read.
constexpr int kFrameWidth = 96;
constexpr int kFrameHeight = 64;
constexpr int kPictureWidth = 48;
constexpr int kPictureHeight = 32;

// Opaque, with detail along both axes so that a blur and a shift show.
void writePicture(const std::filesystem::path& path, int shade)
{
    // Rows are packed without padding, which is why the stride given to saveToFile is
    // kPictureWidth * 4, 192 bytes.
    std::vector<std::uint8_t> bgra(std::size_t(kPictureWidth) * kPictureHeight * 4);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            std::uint8_t* p = bgra.data() + (std::size_t(y) * kPictureWidth + x) * 4;
            // Integer division makes checks of 4 by 4 pixels: at (0, 0) the sum is 0 and the byte
            // is shade, at (4, 0) it is 1 and the byte is 230. Two pictures written with different
            // shades differ in this channel alone.
            p[0] = static_cast<std::uint8_t>(((x / 4) + (y / 4)) % 2 == 0 ? shade : 230);
            // Dividing by the height less one makes the ramp reach both ends: row 0 gives 0, row
            // 16 gives 131 and row 31 gives 255.
            p[1] = static_cast<std::uint8_t>(y * 255 / (kPictureHeight - 1));
            p[2] = static_cast<std::uint8_t>(x * 255 / (kPictureWidth - 1));
            // Full alpha makes premultiplied and straight colours equal, so the bytes can be
            // handed over as Pbgra32 without scaling them.
            p[3] = 255;
        }
    }
    Media::ImageService::saveToFile(path, bgra.data(), kPictureWidth, kPictureHeight, kPictureWidth * 4,
                                    Media::ImageService::PixelFormat::Pbgra32, Media::ImageService::Container::Png,
                                    nullptr, nullptr);
}

// A still image under the standard drawing.
struct Still {
    Still(const std::filesystem::path& path, std::int32_t layer) : object(std::make_shared<Edit::Object>(layer, 0, 999))
    {
        input->file.path = path.wstring();
        // The input comes first and the output second; a filter of the object's own is appended
        // behind them, as the fixture does with its blur.
        object->effects.list = {input, output};
    }

    std::shared_ptr<Effect::ImageLoad> input = std::make_shared<Effect::ImageLoad>();
    std::shared_ptr<Effect::VideoOutput> output = std::make_shared<Effect::VideoOutput>();
    std::shared_ptr<Edit::Object> object;
};

// Looks at the frame, on the object thread, from its preparation on the render thread: what has
// been drawn before it by then.
class PeekingInput : public Effect::EffectBase {
public:
    // It supplies no picture of its own, as inputVideo returns null, so the object that carries it
    // serves for the look alone.
    PeekingInput() : EffectBase(L"テスト入力", Effect::EffectKind::Input, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }

    void preInputVideo(Render::RenderVideoTargetObject& context) override
    {
        Media::RenderBuffer* frame = context.view.target;
        // The task may run after this method has returned, so it captures the target's pointer by
        // value and leaves the context alone.
        context.worker->postObjectTask([this, frame] {
            seen = RenderTest::texelOf(*frame, kFrameWidth / 2, kFrameHeight / 2);
        });
    }
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject&) override { return nullptr; }

    // A negative start value cannot be mistaken for a drawn colour: if the task never ran, the
    // comparison with a rendered texel would fail.
    Pixel seen{-1.0f, -1.0f, -1.0f, -1.0f};
};

// Layer 0: a still photograph, blurred; layer 2: a filter object correcting the colours; layer 3:
// a second still of another picture, small and to the side, which the tests move. The image input
// reads through the media caches and the input service, as in the editor.
class KeptFrameTest : public RenderTest::ServicesTest {
public:
    // The order matters: the hooks are set before caches.emplace(), so that the cache service
    // finds them when it is made, and the pictures are on disk before a frame asks for them. The
    // objects are filed into the scene last, once their values and filter resources are in place.
    KeptFrameTest()
    {
        input.updateExtTypeList();
        Cache::mediaCacheHooks().readVideo = [this](const std::wstring& file, std::int32_t frame) {
            const auto opened = input.getInputFile(file, Plugin::InputService::Video);
            return opened ? opened->readVideo(frame) : nullptr;
        };
        auto& make = System::coreHooks();
        make.makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
        make.makeVramCache = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
        caches.emplace();
        writePicture(path, 40);
        writePicture(otherPath, 200);
        ShaderTest::shared();

        scene().width = kFrameWidth;
        scene().height = kFrameHeight;
        scene().background = {0.1f, 0.2f, 0.3f, 1.0f};
        blur->range.setValueAt(3.0, 0);
        blur->createResource();
        // With 6 to the right the photograph spans 30 to 78 of the 96 columns, so column 48 lies
        // inside it.
        background.output->x.setValueAt(6.0, 0);
        background.object->effects.list.push_back(blur);
        colour->brightness.setValueAt(130.0, 0);
        colour->hue.setValueAt(20.0, 0);
        colour->createResource();
        filterObject->effects.list = {filter, colour};
        above.output->x.setValueAt(30.0, 0);
        above.output->zoom.setValueAt(40.0, 0);
        for (const auto& object : {background.object, filterObject, above.object}) {
            file(object);
        }
    }
    ~KeptFrameTest() override
    {
        // The worker stops first, while the caches it draws with still exist. The hooks are
        // cleared last; readVideo captures this fixture and must not outlive it.
        video.stop();
        caches.reset();
        Cache::mediaCacheHooks().readVideo = nullptr;
        System::coreHooks().makeImageCache = nullptr;
        System::coreHooks().makeVramCache = nullptr;
    }

    static Cache::VramCache& vram() { return *System::Singleton<Cache::CacheService>::getInstance()->getVramCache(); }

    void file(const std::shared_ptr<Edit::Object>& object)
    {
        scene().layers.ensureLayer(object->layer).objects.push_back(object);
        // lastLayer is only ever raised here, so objects can be filed in any order: the test below
        // files layer 1 after layer 3 and the value stays at 3.
        scene().layers.lastLayer = std::max(scene().layers.lastLayer, object->layer);
    }
    Edit::Layer& layer(std::int32_t index)
    {
        auto& entry = scene().layers.ensureLayer(index);
        // The settings of a layer are made on first use and kept from then on, so a step can hide
        // the layer and a later one can show it again through the same object.
        if (!entry.layer) {
            entry.layer = std::make_shared<Edit::Layer>(index);
        }
        return *entry.layer;
    }

    Image render(std::int32_t frame, Render::RenderTaskType type = Render::RenderTaskType::Single)
    {
        Gate done;
        Image image;
        // The callback writes to locals of this method by reference, which is why the method waits
        // for the gate. It copies the texels out before it opens the gate, so the image is
        // complete once the wait succeeds.
        video.requestRenderingFrame(type, scene().id, frame,
                                    [&](std::int32_t, Media::RenderBuffer& target, Anchor::AnchorList&) {
                                        image = ObjectTest::readBack(target);
                                        done.open();
                                    });
        EXPECT_TRUE(done.wait());
        // The callback is not the end of the worker's work for a frame. Waiting until its thread
        // is idle lets the next step change the scene, or empty the caches, without racing it.
        video.getThread().waitIdle();
        return image;
    }

    System::Singleton<Effect::EffectService> effects;
    Plugin::InputService input;
    // Optional, so that the service is made in the constructor's body after the hooks are set, and
    // dropped in the destructor's body before they are cleared.
    std::optional<System::Singleton<Cache::CacheService>> caches;
    // HOME has to be set, since a path cannot be built from the null that getenv returns
    // otherwise.
    const std::filesystem::path path = std::filesystem::path(std::getenv("HOME")) / "frame.png";
    const std::filesystem::path otherPath = std::filesystem::path(std::getenv("HOME")) / "other.png";
    Still background{path, 0};
    std::shared_ptr<Effect::BokashiFilter> blur = std::make_shared<Effect::BokashiFilter>();
    std::shared_ptr<Effect::FilterObject> filter = std::make_shared<Effect::FilterObject>();
    std::shared_ptr<Effect::ColorFilter> colour = std::make_shared<Effect::ColorFilter>();
    std::shared_ptr<Edit::Object> filterObject = std::make_shared<Edit::Object>(2, 0, 999);
    Still above{otherPath, 3};
    // The last member, so it is made after the services declared above it and destroyed before
    // them.
    Render::RenderVideoWorker video{Media::Direct3DService::Get(), edit(), 1 << 20, {0.0f, 0.0f, 0.0f, 0.0f}};
};

// Each step changes the scene and draws the same frame number twice: first with whatever the cache
// holds, then with the cache emptied. The second drawing also fills the cache again, so a step's
// expected reuse depends on the state the step before it left behind.
TEST_F(KeptFrameTest, KeptFramesEqualTheFramesDrawnAgain)
{
    // Tracks hold the movement by address, so it has to outlive its use. Both tracks that take it,
    // the position and the hue, are put back to getNoMove() by later steps.
    Effect::LinearMove linear;
    Still second{otherPath, 1};
    second.output->y.setValueAt(-12.0, 0);
    struct Step {
        const char* what;
        std::function<void(KeptFrameTest&)> change;
        // Whether the first drawing of the step must take the kept frame, counted as exactly one
        // reuse. The second drawing is not counted.
        bool reused;
        Render::RenderTaskType type = Render::RenderTaskType::Single;
    };
    // The steps build on each other and cannot be reordered freely. Those that expect reuse leave
    // everything below the filter object as it was; moving the object above it does not matter,
    // because that one is drawn after the kept frame. The last step turns the cache off, and none
    // turns it on again.
    const std::vector<Step> steps = {
        {"the first frame", [](KeptFrameTest&) {}, false},
        {"nothing changed", [](KeptFrameTest&) {}, true},
        {"the object above the filter object moved", [](KeptFrameTest& t) { t.above.output->x.setValueAt(-20.0, 0); },
         true},
        {"the still object moved", [](KeptFrameTest& t) { t.background.output->x.setValueAt(-4.0, 0); }, false},
        {"nothing changed again", [](KeptFrameTest&) {}, true},
        {"the still object faded", [](KeptFrameTest& t) { t.background.output->alpha.setValueAt(30.0, 0); }, false},
        {"its blend mode", [](KeptFrameTest& t) { t.background.output->blend.value = 1; }, false},
        {"its blur's range", [](KeptFrameTest& t) { t.blur->range.setValueAt(5.0, 0); }, false},
        {"the filter object's brightness", [](KeptFrameTest& t) { t.colour->brightness.setValueAt(90.0, 0); },
         false},
        {"the background colour", [](KeptFrameTest& t) { t.scene().background = {0.3f, 0.1f, 0.1f, 1.0f}; },
         false},
        {"the still object's layer offset", [](KeptFrameTest& t) { t.layer(0).x = 5; }, false},
        {"the same offset again", [](KeptFrameTest&) {}, true},
        {"a second still object below the filter object", [&](KeptFrameTest& t) { t.file(second.object); }, false},
        {"both stay", [](KeptFrameTest&) {}, true},
        {"the second one's layer hidden", [](KeptFrameTest& t) { t.layer(1).hide = true; }, false},
        {"the second one's picture is the first one's", [&](KeptFrameTest& t) {
             // Two changes at once: the layer is shown again, and its object now reads the file
             // that the photograph reads.
             t.layer(1).hide = false;
             second.input->file.path = t.path.wstring();
         }, false},
        {"a playback frame", [](KeptFrameTest&) {}, true, Render::RenderTaskType::EditPlayback},
        {"a frame of the edit preview, with its handles", [](KeptFrameTest&) {}, false,
         Render::RenderTaskType::EditPreview},
        {"the still object's position moves", [&](KeptFrameTest& t) {
             // From here the position depends on the frame number. The next step changes nothing,
             // yet expects no reuse, because it is drawn 7 frames further on.
             t.background.output->x.setMovement(&linear, *t.background.object);
             t.background.output->x.setValueAt(-10.0, 0);
             t.background.output->x.setValueAt(10.0, 1);
         }, false},
        {"the same moving position", [](KeptFrameTest&) {}, false},
        {"it stands still again, the filter object's hue moves", [&](KeptFrameTest& t) {
             // The photograph rests again, but now the filter object itself changes with time,
             // which must prevent reuse just as well.
             t.background.output->x.setMovement(Effect::MovementLookup::getNoMove(), *t.background.object);
             t.colour->hue.setMovement(&linear, *t.filterObject);
             t.colour->hue.setValueAt(0.0, 0);
             t.colour->hue.setValueAt(90.0, 1);
         }, false},
        {"the hue stands still", [&](KeptFrameTest& t) {
             t.colour->hue.setMovement(Effect::MovementLookup::getNoMove(), *t.filterObject);
         }, false},
        {"nothing changed at last", [](KeptFrameTest&) {}, true},
        {"an edit", [](KeptFrameTest&) {
             // The scene is left untouched; the kept frame has to go because of this call alone,
             // even with an empty project.
             Edit::Project project;
             Cache::removeStaleSceneRenders(project, nullptr);
         }, false},
        {"another file under the first name, the caches emptied", [](KeptFrameTest& t) {
             // The path stays the same while the contents change, so all three stores that may
             // hold the old picture are emptied: the image cache, the VRAM cache and the opened
             // input files.
             writePicture(t.path, 120);
             System::Singleton<Cache::CacheService>::getInstance()->getImageCache()->clear();
             vram().clear();
             t.input.clearInputFileCache();
         }, false},
        {"the first file replaced, the pictures pushed out of the VRAM cache but the kept frame",
         [](KeptFrameTest& t) {
             // Unlike the step before, the VRAM cache is not cleared here. The kept frame stays in
             // it, and must not be taken for a frame showing the new picture.
             writePicture(t.path, 60);
             System::Singleton<Cache::CacheService>::getInstance()->getImageCache()->clear();
             t.input.clearInputFileCache();
             vram().setCacheSize(1);
             // With the kept frame and the picture drawn after it, 1 MiB: everything used before
             // the kept frame goes.
             const std::uint32_t height =
                 (1u << 20) / 8 / 256 - (kFrameWidth * kFrameHeight + kPictureWidth * kPictureHeight) / 256;
             // The height is 1048576 / 8 / 256 = 512 rows less (6144 + 1536) / 256 = 30, so 482.
             // At 8 bytes a texel this texture takes 987136 bytes, and the frame and the picture
             // take 61440, together exactly 1 MiB.
             vram().createWorkResource(~std::uint64_t(0), 256, height);
         },
         false},
        {"the VRAM cache off", [](KeptFrameTest&) { vram().setCacheSize(0); }, false},
    };
    std::int32_t frame = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*this);
        // The counter runs on across steps, so only its difference over the first drawing says
        // anything.
        const std::uint64_t before = Render::KeptFrame::reuseCount();
        const Image kept = render(frame, step.type);
        EXPECT_EQ(Render::KeptFrame::reuseCount() - before, step.reused ? 1u : 0u);
        // The same frame with nothing kept: every texture is uploaded again.
        vram().clear();
        const Image again = render(frame, step.type);
        // The sizes are asserted first, so that a mismatch ends the test here and the texel
        // comparison works on images of one shape.
        ASSERT_EQ(kept.width, again.width);
        ASSERT_EQ(kept.height, again.height);
        EXPECT_TRUE(kept.pixels == again.pixels);
        // The filtered photograph shows: the frames are not of the background alone.
        const auto& b = scene().background;
        // Equality alone would also hold for two frames on which nothing was drawn.
        EXPECT_NE(kept.at(kFrameWidth / 2, kFrameHeight / 2), (Pixel{b[0], b[1], b[2], b[3]}));
        // Each step gets a new frame number, 0, 7, 14 and so on, so reuse is shown across frames
        // and moving values really differ between steps.
        frame += 7;
    }
}

TEST_F(KeptFrameTest, AStepAfterHeldDrawsFindsThemDrawnWhenItsPreparationPostsWork)
{
    auto peeking = std::make_shared<PeekingInput>();
    // Layer 1 lies between the photograph on layer 0 and the filter object on layer 2, so the look
    // falls between their draws.
    auto peeker = std::make_shared<Edit::Object>(1, 0, 999);
    peeker->effects.list = {peeking, std::make_shared<Effect::VideoOutput>()};
    file(peeker);
    const Image frame = render(0);
    // The photograph covers the middle of the frame; the filter object came after the look.
    const Image plain = [&] {
        // Both the filter object's own effect and its colour correction are switched off, which
        // leaves the photograph uncorrected. Nothing in the scene moves, so frame 1 can be
        // compared with frame 0.
        filter->disable = true;
        colour->disable = true;
        return render(1);
    }();
    EXPECT_EQ(peeking->seen, plain.at(kFrameWidth / 2, kFrameHeight / 2));
    // Brightness 130 and hue 20 change the middle texel, so a look taken after the correction
    // could be told from one taken before it.
    EXPECT_NE(peeking->seen, frame.at(kFrameWidth / 2, kFrameHeight / 2));
}

}  // namespace

}  // namespace kept_frame_test
