/*
 * Runs video sections over small scenes of fake effects and checks what they do and draw. A Bench
 * holds the scene builder, the host and the target; constructing a section walks the layers on the
 * calling thread, which fills log.render, and queues drawing on the host's object thread, which
 * fills log.object. Bench::render waits for that thread, so logs and target may be read after it
 * returns. The host's keys name the scenes in work and are how a scene inside itself is noticed.
 * The last two tests draw real images and compare pixels.
 */
#include "render/VideoRenderSection.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "../media/ShaderTestSupport.h"
#include "VideoSectionFakes.h"
#include "core/LogCapture.h"
#include "media/RenderBuffer.h"
#include "project/Layer.h"
#include "render/AnchorList.h"

namespace video_render_section_test {

namespace {

using namespace SectionTest;
using Lines = std::vector<std::string>;

// The GPU services, a worker and a scene of 64 × 48.
struct Bench {
    // The comma expression starts the shared GPU services and then gives gpu a plain 0. It works
    // because gpu is the first member, so the services exist when target asks for the Direct3D
    // service.
    Bench() : gpu((ShaderTest::shared(), 0)) { build.target = &target; }

    void render(std::int32_t maxLayer = INT_MAX, Anchor::AnchorList* anchors = nullptr, bool subFrame = false,
                double time = 0.0, std::int32_t frame = 0)
    {
        try {
            Render::VideoRenderSection section(host, *build.scene, frame, target, nullptr, anchors, maxLayer,
                                               subFrame, time);
        } catch (...) {
            // Tasks queued before the failure may still use the caller's objects, and the tests
            // read the log after catching, so this path waits as well.
            host.objectThread.waitIdle();
            throw;
        }
        host.objectThread.waitIdle();
    }

    int gpu;
    SlotLog log;
    Host host;
    Media::RenderBuffer target{Media::Direct3DService::Get().pixelFormat, 1, 0};
    SceneBuilder build{log};
};

void setDepth(const std::shared_ptr<Edit::Object>& object, float depth, float alpha = 1.0f)
{
    auto* output = static_cast<FakeEffect*>(object->effects.list[1].get());
    output->depth = depth;
    output->alpha = alpha;
}

// Layers 0 to 5 with a time control on layer 2 (range 2) that moves to frame 5.
void timeControlScene(SceneBuilder& b)
{
    for (int i : {0, 1, 3, 4, 5}) {
        b.input(i);
    }
    // Range 2 from layer 2 reaches layers 3 and 4; their inputs are then logged as @5, and the one
    // on layer 5 as @0.
    auto control = b.control(2, L"時間制御(オブジェクト)", 2);
    static_cast<FakeEffect*>(control->effects.list[0].get())->onPreInput = [](Render::RenderVideoTargetObject& c) {
        c.frame = 5;
        c.time = 5.0;
    };
}

TEST(VideoRenderSectionTest, WalkGivesTheSlotOrderOnEachThread)
{
    // render lists the preparation on the calling thread, object the work on the object thread.
    // "pre N" marks the preparation of a control, input or filter on layer N; outputs add none.
    // "input N@F" gives the frame the input was evaluated at. The word after an output tells how
    // it drew: under a camera, into a composite, or aside, to a target other than the bench's own.
    const struct {
        const char* name;
        std::function<void(SceneBuilder&)> scene;
        std::int32_t maxLayer;
        bool subFrame;
        bool anchors;
        Lines render;
        Lines object;
    } cases[] = {
        {"filter objects below an object join its chain across empty layers, up to the next object",
         [](SceneBuilder& b) {
             // Layer 2 is empty and does not end the chain: both filters run before output 0, and
             // the input on layer 4 closes it.
             b.input(0);
             b.filterObject(1);
             b.filterObject(3);
             b.input(4);
             b.filterObject(5);
         },
         INT_MAX, false, false, {"pre 0", "pre 1", "pre 3", "pre 4", "pre 5"},
         {"input 0@0", "filter 1", "filter 3", "output 0", "input 4@0", "filter 5", "output 4"}},
        {"a group of range 3 filters the next three layers only",
         [](SceneBuilder& b) {
             // Range 3 covers layers 1 to 3. There the group's "pre 0" and "filter 0" come back
             // for each object; layer 4 has neither.
             b.control<FakeGroup>(0, L"グループ制御", 3, true);
             for (int i = 1; i <= 4; ++i) {
                 b.input(i);
             }
         },
         INT_MAX, false, false, {"pre 0", "pre 1", "pre 0", "pre 2", "pre 0", "pre 3", "pre 0", "pre 4"},
         {"control 0", "input 1@0", "filter 0", "output 1", "input 2@0", "filter 0", "output 2", "input 3@0",
          "filter 0", "output 3", "input 4@0", "output 4"}},
        {"a group of range 0 reaches every following layer",
         [](SceneBuilder& b) {
             b.control<FakeGroup>(0, L"グループ制御", 0, true);
             b.input(1);
             b.input(40);
         },
         INT_MAX, false, false, {"pre 0", "pre 1", "pre 0", "pre 40", "pre 0"},
         {"control 0", "input 1@0", "filter 0", "output 1", "input 40@0", "filter 0", "output 40"}},
        {"an object with group.control off is drawn without the group",
         [](SceneBuilder& b) {
             b.control<FakeGroup>(0, L"グループ制御", 0, true);
             b.input(1)->groupControl = false;
             b.input(2);
         },
         INT_MAX, false, false, {"pre 0", "pre 1", "pre 2", "pre 0"},
         {"control 0", "input 1@0", "output 1", "input 2@0", "filter 0", "output 2"}},
        {"nested groups filter innermost first",
         [](SceneBuilder& b) {
             // Both reach layer 2, where the nearer group 1 works on the image first and group 0
             // on its result.
             b.control<FakeGroup>(0, L"グループ制御", 0, true);
             b.control<FakeGroup>(1, L"グループ制御", 0, true);
             b.input(2);
         },
         INT_MAX, false, false, {"pre 0", "pre 1", "pre 2", "pre 1", "pre 0"},
         {"control 0", "control 1", "input 2@0", "filter 1", "filter 0", "output 2"}},
        {"camera objects are drawn far to near, translucent ones last, the others after the camera pass",
         [](SceneBuilder& b) {
             b.control<FakeCamera>(0, L"カメラ制御", 0);
             // Depth 100 comes before -100. Layer 3 at 300 is the farthest but half transparent,
             // so it waits for the opaque ones. Preparation follows this sorted order too, not the
             // layers.
             setDepth(b.input(1), -100.0f);
             setDepth(b.input(2), 100.0f);
             setDepth(b.input(3), 300.0f, 0.5f);
             b.input(4)->camera = false;
             // An object with this output is left to the pass after the camera as well, in layer
             // order.
             b.add(5, {b.effect(L"テスト入力", Effect::EffectKind::Input),
                       b.effect(L"基本出力", Effect::EffectKind::Output)});
         },
         INT_MAX, false, false, {"pre 0", "pre 2", "pre 1", "pre 3", "pre 0", "pre 4", "pre 5"},
         {"control 0", "input 2@0", "output 2 camera", "input 1@0", "output 1 camera", "input 3@0",
          "output 3 camera", "control 0", "input 4@0", "output 4", "input 5@0", "output 5"}},
        {"a partial filter under a camera sees the layers above drawn; later layers stay under the camera",
         [](SceneBuilder& b) {
             b.control<FakeCamera>(0, L"カメラ制御", 0);
             b.input(1);
             // The filter needs the picture so far, so the camera's pass is closed first, seen as
             // the second "control 0"; layer 3 starts another pass under the same camera, closed
             // by the third.
             b.control(2, L"部分フィルタ", 0)->effects.list[0]->sceneChange = true;
             b.input(3);
         },
         INT_MAX, false, false, {"pre 0", "pre 1", "pre 0", "pre 2", "pre 3", "pre 0"},
         {"control 0", "input 1@0", "output 1 camera", "control 0", "control 2", "input 3@0", "output 3 camera",
          "control 0"}},
        {"the object composite is drawn when met and again at the end of its range",
         [](SceneBuilder& b) {
             auto composite = b.add(0, {b.effect(L"画像合成(オブジェクト)", Effect::EffectKind::Input),
                                        b.effect(L"テスト出力", Effect::EffectKind::Output)});
             composite->effects.controlObject = true;
             // Layers 1 and 2 are drawn as composite; the object itself is then run once more,
             // ahead of layer 3.
             static_cast<FakeEffect*>(composite->effects.list[0].get())->range.value = 2;
             for (int i = 1; i <= 3; ++i) {
                 b.input(i);
             }
         },
         INT_MAX, false, false, {"pre 0", "pre 1", "pre 2", "pre 0", "pre 3"},
         {"input 0@0", "output 0", "input 1@0", "output 1 composite", "input 2@0", "output 2 composite",
          "input 0@0", "output 0", "input 3@0", "output 3"}},
        {"a clipping object draws aside, into its layer",
         [](SceneBuilder& b) {
             b.input(0);
             b.input(1)->clipping = true;
             b.input(2);
         },
         INT_MAX, false, false, {"pre 0", "pre 1", "pre 2"},
         {"input 0@0", "output 0", "input 1@0", "output 1 aside", "input 2@0", "output 2"}},
        {"handles: the control's pass after its own, the chain's filters and then the output after drawing",
         [](SceneBuilder& b) {
             b.control<FakeGroup>(0, L"グループ制御", 0, true);
             // One filter on this object, so layer 1 is prepared twice, and its handles come up
             // twice: "anchor 1" for the filter and, after the group's "anchor 0", for the output.
             b.input(1, 1);
         },
         INT_MAX, false, true, {"pre 0", "pre 1", "pre 1", "pre 0"},
         {"control 0", "anchor 0 placed", "input 1@0", "filter 1", "filter 0", "output 1", "anchor 1", "anchor 0",
          "anchor 1"}},
        {"a time control on layer 2 with range 2 remaps layers 3 and 4",
         timeControlScene, INT_MAX, false, false, {"pre 0", "pre 1", "pre 2", "pre 3", "pre 4", "pre 5"},
         {"input 0@0", "output 0", "input 1@0", "output 1", "input 3@5", "output 3", "input 4@5", "output 4",
          "input 5@0", "output 5"}},
        {"sub-frame sections ignore time controls",
         timeControlScene, INT_MAX, true, false, {"pre 0", "pre 1", "pre 3", "pre 4", "pre 5"},
         {"input 0@0", "output 0", "input 1@0", "output 1", "input 3@0", "output 3", "input 4@0", "output 4",
          "input 5@0", "output 5"}},
        {"maximum layer 3 ends the walk; the camera's range still ends",
         [](SceneBuilder& b) {
             b.input(0);
             // Would reach layer 11 but is cut at 3, the maximum layer, which itself is still
             // drawn; the closing "control 1" must come all the same.
             b.control<FakeCamera>(1, L"カメラ制御", 10);
             setDepth(b.input(2), 10.0f);
             b.input(3);
             b.input(4);
             b.input(5);
         },
         3, false, false, {"pre 0", "pre 1", "pre 2", "pre 3", "pre 1"},
         {"input 0@0", "output 0", "control 1", "input 2@0", "output 2 camera", "input 3@0", "output 3 camera",
          "control 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        c.scene(bench.build);
        Anchor::AnchorList anchors;
        bench.render(c.maxLayer, c.anchors ? &anchors : nullptr, c.subFrame);
        EXPECT_EQ(bench.log.render, c.render);
        EXPECT_EQ(bench.log.object, c.object);
        EXPECT_TRUE(bench.host.keys.empty());
    }
}

}  // namespace

namespace {

TEST(VideoRenderSectionTest, ASceneInsideItselfIsRefusedButASubFrameOfItIsDrawn)
{
    const struct {
        const char* name;
        bool nestedSubFrame;
        // The nested section's object runs first; its target is not the outer one.
        Lines object;
        // The key is the scene's 3, or 1000000003 for a sub-frame section, so the two kinds do not
        // collide. num is the number of keys held at the refusal: 1 with just the outer section, 2
        // with the sub-frame one added.
        Lines warnings;
    } cases[] = {
        {"a nested section of the same scene draws nothing", false, {"input 0@0", "output 0"},
         {"WARN|Render::RenderWorkerBase::RenderSection::RenderSection|recursive scene. index=3 num=1"}},
        {"a sub-frame section of the same scene is drawn; one inside that is refused", true,
         {"input 0@0", "output 0 aside", "input 0@0", "output 0"},
         {"WARN|Render::RenderWorkerBase::RenderSection::RenderSection|recursive scene. index=1000000003 num=2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        LogCapture capture;
        auto object = bench.build.input(0);
        Media::RenderBuffer inner{Media::Direct3DService::Get().pixelFormat, 1, 0};
        std::vector<std::vector<std::int32_t>> keysAfterNested;
        auto* input = static_cast<FakeEffect*>(object->effects.list[0].get());
        // The nested section walks the same object and so lands here again; the limit of two
        // rounds stops that from going on without end if a section were not refused.
        input->onPreInput = [&](Render::RenderVideoTargetObject&) {
            if (keysAfterNested.size() >= 2) {
                return;
            }
            keysAfterNested.emplace_back();
            Render::VideoRenderSection nested(bench.host, *bench.build.scene, 0, inner, nullptr, nullptr, INT_MAX,
                                              c.nestedSubFrame, 0.0);
            // nested is still alive here, so its key, if it had one, was freed by the end of its
            // constructor. In the sub-frame case the inner round writes entry two first, and the
            // outer round then overwrites it, as back() has moved on.
            keysAfterNested.back().assign(bench.host.keys.begin(), bench.host.keys.end());
        };
        bench.render();
        EXPECT_EQ(bench.log.object, c.object);
        Lines warnings;
        for (const auto& line : capture.texts()) {
            if (line.rfind("WARN|", 0) == 0) {
                warnings.push_back(line);
            }
        }
        EXPECT_EQ(warnings, c.warnings);
        // The refused section leaves the key of the section that holds it.
        ASSERT_FALSE(keysAfterNested.empty());
        EXPECT_EQ(keysAfterNested.back(), std::vector<std::int32_t>{3});
        EXPECT_TRUE(bench.host.keys.empty());
    }
}

TEST(VideoRenderSectionTest, AnEffectRaisingOnTheRenderThreadEndsTheSectionAndFreesItsKey)
{
    Bench bench;
    bench.build.input(0);
    auto failing = bench.build.input(1);
    bench.build.input(2);
    // Raised on the calling thread in the middle of the walk, after layer 0 has been handed to the
    // object thread.
    static_cast<FakeEffect*>(failing->effects.list[0].get())->onPreInput = [](Render::RenderVideoTargetObject&) {
        throw std::runtime_error("fake failure");
    };
    EXPECT_THROW(bench.render(), std::runtime_error);
    EXPECT_TRUE(bench.host.keys.empty());
    EXPECT_EQ(bench.log.object, (Lines{"input 0@0", "output 0"}));
    // The next section of the same scene is not taken for a recursion.
    static_cast<FakeEffect*>(failing->effects.list[0].get())->onPreInput = nullptr;
    bench.render();
    // The log runs on from the failed render: its "pre 0" and "pre 1", then the three of the full
    // one.
    EXPECT_EQ(bench.log.render, (Lines{"pre 0", "pre 1", "pre 0", "pre 1", "pre 2"}));
}

TEST(VideoRenderSectionTest, SceneSettingsBelowOneAreRefused)
{
    const struct {
        const char* name;
        void (*spoil)(Edit::Scene&);
    } cases[] = {
        {"width", [](Edit::Scene& s) { s.width = 0; }},
        {"height", [](Edit::Scene& s) { s.height = -1; }},
        {"rate", [](Edit::Scene& s) { s.videoRate = 0; }},
        {"scale", [](Edit::Scene& s) { s.videoScale = 0; }},
        {"audio rate", [](Edit::Scene& s) { s.audioRate = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        bench.build.input(0);
        c.spoil(*bench.build.scene);
        try {
            bench.render();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("invalid scene settings."), std::string::npos) << e.what();
        }
        // The refusal comes before an effect is prepared and leaves no key.
        EXPECT_TRUE(bench.log.render.empty());
        EXPECT_TRUE(bench.host.keys.empty());
    }
}

// Where the object's centre lands, in pixels from the frame's centre (y down).
std::string placeOf(const Render::RenderVideoTargetObject& context)
{
    // World and view together take the centre to clip space. Dividing by w gives -1 to 1 across
    // the frame, so half the width turns it into pixels: 0.3125 on a width of 64 is 10. Clip space
    // has y upwards, hence the minus sign further down.
    const auto matrix =
        Platform::Math::multiply(context.getWorldMatrix(context.view), context.getViewMatrix(context.view));
    const auto p = Platform::Math::transform({0.0f, 0.0f, 0.0f, 1.0f}, matrix);
    // + 0.0 turns a negative zero into zero.
    const double x = (p.x / p.w) * context.scene->width / 2.0 + 0.0;
    const double y = -(p.y / p.w) * context.scene->height / 2.0 + 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%d at (%.2f, %.2f)", context.object->layer, x, y);
    return text;
}

TEST(VideoRenderSectionTest, ALayerOffsetMovesTheObjectUnlessACameraDrawsIt)
{
    Bench bench;
    std::mutex mutex;
    Lines places;
    for (int layer : {0, 1, 3}) {
        auto object = bench.build.input(layer);
        static_cast<FakeEffect*>(object->effects.list[1].get())->onOutput =
            [&](Render::RenderVideoTargetObject& context, Media::RenderBuffer&, Media::ResourceBuffer&) {
                std::lock_guard lock(mutex);
                places.push_back(placeOf(context) + (context.view.layerMatrix ? " offset" : ""));
            };
    }
    // On layer 2 with range 0, so layer 3 is under the camera while 0 and 1 are not.
    bench.build.control<FakeCamera>(2, L"カメラ制御", 0);
    for (int layer : {1, 3}) {
        auto& entry = bench.build.scene->layers.ensureLayer(layer);
        entry.layer->x = 10;
        entry.layer->y = -5;
    }
    bench.render();
    // Layers 1 and 3 have the same offset. On layer 3 the matrix is absent altogether, not merely
    // cancelled by another.
    EXPECT_EQ(places, (Lines{"0 at (0.00, 0.00)", "1 at (10.00, -5.00) offset", "3 at (0.00, 0.00)"}));
}

}  // namespace

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// Source over destination with premultiplied colours: half red {0.5, 0, 0, 0.5} on opaque white
// gives {1, 0.5, 0.5, 1}.
Pixel over(const Pixel& source, const Pixel& destination)
{
    Pixel out;
    for (std::size_t c = 0; c < 4; ++c) {
        out[c] = source[c] + destination[c] * (1.0f - source[3]);
    }
    return out;
}

// The clipping layer keeps alpha in 8 bits.
float maskAlpha(float alpha)
{
    // 0.5 * 255 = 127.5 rounds to 128, so 0.5 comes back as about 0.502.
    return std::round(alpha * 255.0f) / 255.0f;
}

Image readTarget(Media::RenderBuffer& target)
{
    auto copy = target.copyToResourceBuffer(true);
    return ShaderTest::readBack(*copy);
}

TEST(VideoRenderSectionTest, ClippingShowsTheObjectsBelowOnlyWhereTheClippingLayerIs)
{
    constexpr int width = 8;
    constexpr int height = 6;
    // Layer 0 lies under the clipping, layer 1 is the mask, layer 2 is what it cuts, and layer 3
    // comes after it.
    const Image images[] = {ShaderTest::fixture(1, width, height), ShaderTest::fixture(5, width, height),
                            ShaderTest::fixture(9, width, height), ShaderTest::fixture(12, width, height)};
    const Pixel tint{0.3f * 0.5f, 0.1f * 0.5f, 0.9f * 0.5f, 0.5f};
    const struct {
        const char* name;
        bool anchors;
        bool visible;
        bool tinted;
    } cases[] = {
        {"a frame without handles is not tinted", false, true, false},
        {"the edit preview's frame tints the clipping area", true, true, true},
        {"the tint can be switched off", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        auto& scene = *bench.build.scene;
        scene.width = width;
        scene.height = height;
        scene.background = {0.2f, 0.4f, 0.6f, 0.8f};
        bench.host.mask = tint;
        bench.host.visibleClipping = c.visible;
        for (int layer = 0; layer < 4; ++layer) {
            auto object = bench.build.input(layer);
            object->clipping = layer == 1;
            auto* input = static_cast<FakeEffect*>(object->effects.list[0].get());
            input->makeImage = [&images, layer] { return ShaderTest::upload(images[layer]); };
            static_cast<FakeEffect*>(object->effects.list[1].get())->onOutput =
                [](Render::RenderVideoTargetObject&, Media::RenderBuffer& target, Media::ResourceBuffer& image) {
                    ShaderTest::set().copyShader.draw(target, image, ShaderTest::shared().blendStates.state(0),
                                                      nullptr);
                };
        }
        Anchor::AnchorList anchors;
        bench.render(INT_MAX, c.anchors ? &anchors : nullptr);

        const Pixel background{0.2f * 0.8f, 0.4f * 0.8f, 0.6f * 0.8f, 0.8f};
        const Image want = ShaderTest::made(width, height, [&](int x, int y) {
            // The picture as it stood when the clipping object was met; outside the mask it must
            // come back unchanged.
            const Pixel snapshot = over(images[0].at(x, y), background);
            const Pixel drawn = over(images[2].at(x, y), snapshot);
            const float m = maskAlpha(images[1].at(x, y)[3]);
            Pixel clipped;
            for (std::size_t k = 0; k < 4; ++k) {
                // Where the mask is 0 the snapshot shows, where it is 1 the drawn layer 2; between
                // them the two are mixed.
                clipped[k] = drawn[k] * m + snapshot[k] * (1.0f - m);
            }
            if (c.tinted) {
                for (std::size_t k = 0; k < 4; ++k) {
                    // The tint is laid over in the strength of the mask, its colour already
                    // premultiplied by 0.5: at mask 1 half of the picture below stays, at 0 all of
                    // it.
                    clipped[k] = tint[k] * m + clipped[k] * (1.0f - tint[3] * m);
                }
            }
            return over(images[3].at(x, y), clipped);
        });
        // The tolerance is about one step of 8 bits, 1/255 = 0.0039, as the mask is rounded.
        ShaderTest::expectNear(readTarget(bench.target), want, c.name, 4e-3f);
    }
}

TEST(VideoRenderSectionTest, AnEmptySceneIsItsPremultipliedBackgroundAtSceneSize)
{
    Bench bench;
    auto& scene = *bench.build.scene;
    scene.width = 5;
    scene.height = 3;
    // Straight values; the target holds them times alpha, so 1, 0.5, 0.25 become 0.5, 0.25, 0.125.
    scene.background = {1.0f, 0.5f, 0.25f, 0.5f};
    bench.render();
    ASSERT_EQ(bench.target.width, 5u);
    ASSERT_EQ(bench.target.height, 3u);
    ShaderTest::expectNear(readTarget(bench.target), ShaderTest::blank(5, 3, {0.5f, 0.25f, 0.125f, 0.5f}),
                           "background");
}

}  // namespace

}  // namespace video_render_section_test
