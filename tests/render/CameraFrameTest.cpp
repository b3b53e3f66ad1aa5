// Cameras in whole frames on a real video worker: the finishing passes of a camera run once per
// frame, also when a scene change takes the frame in the middle of its range, and a camera's
// lights light only its own objects. White quads drawn by "標準描画" against CPU references of
// the lighting and of the light bloom's box passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../media/ObjectShaderSupport.h"
#include "RenderWorkerFixture.h"
#include "effect/object/CameraControl.h"
#include "effect/object/CameraLight.h"
#include "effect/object/CameraLightBloom.h"
#include "effect/object/SceneChange.h"
#include "effect/object/VideoOutput.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "render/AnchorList.h"
#include "render/RenderVideoWorker.h"

namespace camera_frame_test {

namespace {

using Render::RenderTaskType;
using RenderTest::Gate;
using ShaderTest::Image;
using ShaderTest::Pixel;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kQuad = 16;
// The quads' centres left and right of the frame's middle.
constexpr double kLeft = -12.0;
constexpr double kRight = 12.0;
// The frame rendered; the scene changes run over frames 20 to 40 and ask for frame 19.
constexpr std::int32_t kFrame = 30;
const Pixel kBlack{0, 0, 0, 1};
const Pixel kWhite{1, 1, 1, 1};

// A white opaque picture of kQuad x kQuad.
class WhiteInput : public Effect::EffectBase {
public:
    WhiteInput() : EffectBase(L"テスト入力", Effect::EffectKind::Input, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    void preInputVideo(Render::RenderVideoTargetObject&) override {}
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject&) override
    {
        return ShaderTest::upload(ShaderTest::blank(kQuad, kQuad, kWhite));
    }
};

// Scene 0 of kWidth x kHeight on black, one object a layer, each placed as a loaded project files it.
class CameraFrameTest : public RenderTest::ServicesTest {
public:
    CameraFrameTest()
    {
        ShaderTest::shared();
        scene().width = kWidth;
        scene().height = kHeight;
        scene().background = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    ~CameraFrameTest() override { video.stop(); }

    std::shared_ptr<Edit::Object> add(std::int32_t layer, std::vector<std::shared_ptr<Effect::EffectBase>> effects,
                                      std::int32_t start = 0, std::int32_t end = 100)
    {
        auto object = std::make_shared<Edit::Object>(layer, start, end);
        object->effects.list = std::move(effects);
        object->effects.controlObject = object->effects.list.front()->kind == Effect::EffectKind::Control;
        scene().layers.ensureLayer(layer).objects.push_back(object);
        scene().layers.lastLayer = std::max(scene().layers.lastLayer, layer);
        return object;
    }
    // "カメラ制御" governing the given number of following layers (0: all).
    void camera(std::int32_t layer, std::int32_t range = 0)
    {
        auto effect = std::make_shared<Effect::CameraControl>();
        effect->createResource();
        effect->layerRange.value = range;
        add(layer, {effect});
    }
    void quad(std::int32_t layer, double x)
    {
        auto output = std::make_shared<Effect::VideoOutput>();
        output->x.setValueAt(x, 0);
        add(layer, {std::make_shared<WhiteInput>(), output});
    }
    // A directional light in the quads' plane: it adds nothing, and its unlit factor
    // (1 - 明るさ / 100) is what the lighting leaves of every surface.
    void light(std::int32_t layer, double brightness)
    {
        auto effect = std::make_shared<Effect::CameraLight>();
        effect->longitude.setValueAt(90.0, 0);
        effect->brightness.setValueAt(brightness, 0);
        effect->shadow.value = false;
        add(layer, {effect});
    }
    void bloom(std::int32_t layer, double strength, double spread)
    {
        auto effect = std::make_shared<Effect::CameraLightBloom>();
        effect->createResource();
        effect->strength.setValueAt(strength, 0);
        effect->spread.setValueAt(spread, 0);
        add(layer, {effect});
    }
    // A crossfade over frames 20 to 40 of what the layers above show.
    void sceneChange(std::int32_t layer)
    {
        auto effect = std::make_shared<Effect::SceneChange>();
        effect->createResource();
        add(layer, {effect}, 20, 40);
    }

    // The frame as the worker renders it for the key; the edit preview's handles are kept.
    Image render(RenderTaskType type = RenderTaskType::Single)
    {
        Gate done;
        Image got;
        video.requestRenderingFrame(type, scene().id, kFrame,
                                    [&](std::int32_t, Media::RenderBuffer& image, Anchor::AnchorList& anchors) {
                                        got = ObjectTest::readBack(image);
                                        handles = anchors.getItems();
                                        done.open();
                                    });
        EXPECT_TRUE(done.wait());
        video.getThread().waitIdle();
        return got;
    }

    Render::RenderVideoWorker video{Media::Direct3DService::Get(), edit(), 1 << 20, {0.0f, 0.0f, 0.0f, 0.0f}};
    std::vector<Anchor::AnchorItem> handles;
};

// The quads at the default camera's natural size, each in its colour, on black.
Image quads(const Pixel& left, const Pixel& right)
{
    return ShaderTest::made(kWidth, kHeight, [&](int x, int y) {
        const bool row = y >= (kHeight - kQuad) / 2 && y < (kHeight + kQuad) / 2;
        auto inside = [&](double centre) {
            const int first = kWidth / 2 + static_cast<int>(centre) - kQuad / 2;
            return row && x >= first && x < first + kQuad;
        };
        return inside(kLeft) ? left : inside(kRight) ? right : kBlack;
    });
}

// One box pass of radius r along an axis; texels outside the picture read as 0.
Image boxPass(const Image& source, int r, bool horizontal)
{
    return ShaderTest::made(source.width, source.height, [&](int x, int y) {
        Pixel sum{0, 0, 0, 0};
        for (int i = -r; i <= r; ++i) {
            const Pixel t = horizontal ? source.at(x + i, y) : source.at(x, y + i);
            for (std::size_t c = 0; c < 4; ++c) {
                sum[c] += t[c];
            }
        }
        return ShaderTest::scale(sum, 1.0f / static_cast<float>(2 * r + 1));
    });
}

// The light bloom's steps over the frame: blurs of a copy, each add laying f x the copy's colour
// over the frame and its alpha as f x alpha + alpha x (1 - alpha of the copy).
Image bloomed(const Image& frame, double strength, double spread)
{
    Image result = frame;
    Image copy = frame;
    for (const auto& step : Effect::CameraLightBloom::plan(strength, spread)) {
        if (step.radius >= 0) {
            copy = boxPass(boxPass(copy, step.radius, true), step.radius, false);
            continue;
        }
        for (std::size_t i = 0; i < result.pixels.size(); ++i) {
            const Pixel& s = copy.pixels[i];
            Pixel& d = result.pixels[i];
            for (std::size_t c = 0; c < 3; ++c) {
                d[c] += s[c] * step.factor;
            }
            d[3] = s[3] * step.factor + d[3] * (1.0f - s[3]);
        }
    }
    return result;
}

// Every texel within the tolerance; the first one off and how many are, when any is.
void expectFrame(const Image& got, const Image& want, float tolerance)
{
    ASSERT_EQ(got.pixels.size(), want.pixels.size());
    std::size_t off = 0;
    std::string first;
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(got.pixels[i][c] - want.pixels[i][c]) > tolerance) {
                if (off++ == 0) {
                    first = "texel " + std::to_string(i % kWidth) + "," + std::to_string(i / kWidth) + " channel " +
                            std::to_string(c) + ": " + std::to_string(got.pixels[i][c]) + " instead of " +
                            std::to_string(want.pixels[i][c]);
                }
                break;
            }
        }
    }
    EXPECT_EQ(off, 0u) << first;
}

double meanBrightness(const Image& image)
{
    double sum = 0.0;
    for (const Pixel& p : image.pixels) {
        sum += (p[0] + p[1] + p[2]) / 3.0;
    }
    return sum / static_cast<double>(image.pixels.size());
}

constexpr double kStrength = 500.0;
constexpr double kSpread = 32.0;

TEST_F(CameraFrameTest, FinishingRunsOncePerCameraAndLightsStayWithTheirCamera)
{
    const Pixel unlit{0.6f, 0.6f, 0.6f, 1.0f};
    const struct Case {
        const char* name;
        std::function<void(CameraFrameTest&)> scene;
        Image want;
    } cases[] = {
        {"the bloom of a camera over two quads",
         [](CameraFrameTest& t) {
             t.camera(0);
             t.bloom(1, kStrength, kSpread);
             t.quad(2, kLeft);
             t.quad(3, kRight);
         },
         bloomed(quads(kWhite, kWhite), kStrength, kSpread)},
        {"a crossfade of two equal pictures under the camera blooms once",
         [](CameraFrameTest& t) {
             t.camera(0);
             t.bloom(1, kStrength, kSpread);
             t.quad(2, kLeft);
             t.quad(3, kRight);
             t.sceneChange(4);
         },
         bloomed(quads(kWhite, kWhite), kStrength, kSpread)},
        {"a second camera is not lit by the first camera's light",
         [](CameraFrameTest& t) {
             t.camera(0, 2);
             t.light(1, 40.0);
             t.quad(2, kLeft);
             t.camera(3);
             t.quad(4, kRight);
         },
         quads(unlit, kWhite)},
        {"a quad after a scene change is lit by the camera it stays under",
         [](CameraFrameTest& t) {
             t.camera(0);
             t.light(1, 40.0);
             t.quad(2, kLeft);
             t.sceneChange(3);
             t.quad(4, kRight);
         },
         quads(unlit, unlit)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().layers.clear();
        scene().layers.lastLayer = -1;
        c.scene(*this);
        const Image got = render();
        ASSERT_EQ(got.width, kWidth);
        EXPECT_NEAR(meanBrightness(got), meanBrightness(c.want), 2e-3);
        expectFrame(got, c.want, 4e-3f);
    }
}

// In the edit preview a camera resumed after a scene change offers its handle once.
TEST_F(CameraFrameTest, ACameraResumedAfterASceneChangeGivesItsHandleOnce)
{
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "with a scene change" : "without");
        scene().layers.clear();
        scene().layers.lastLayer = -1;
        camera(0);
        quad(1, kLeft);
        if (change) {
            sceneChange(2);
        }
        quad(3, kRight);
        render(RenderTaskType::EditPreview);
        const auto cameraHandles = std::count_if(handles.begin(), handles.end(),
                                                 [](const Anchor::AnchorItem& item) { return item.kind == 15; });
        EXPECT_EQ(cameraHandles, 1);
    }
}

}  // namespace

}  // namespace camera_frame_test
