// The camera lights, the camera filters and the camera's frame passes: light records, the
// lighting constants, the lighting and resolve passes on 8 x 8 frames with preset auxiliary
// pictures, and the light bloom's steps and box passes against CPU references.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../media/ObjectShaderSupport.h"
#include "effect/filter/CameraOption.h"
#include "effect/filter/MaterialSetting.h"
#include "effect/object/CameraControl.h"
#include "effect/object/CameraLight.h"
#include "effect/object/CameraLightAmbient.h"
#include "effect/object/CameraLightBloom.h"
#include "media/VertexListQuadPosUvCommon.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace {

using namespace ObjectTest;
using Light = Media::RenderBuffer::Light;
using ShaderTest::made;

// Side of the square frames in most pass tests. It also sizes the table of view distances in the
// depth-of-field test, so changing it means changing that table too.
const int kSide = 8;

// A context of an object on layer 1 of a scene, at its first frame.
Render::RenderVideoTargetObject contextOn(Edit::Scene& scene)
{
    // The context keeps a bare pointer to the scene, so the scene has to outlive it. The section
    // time is updated last, once both scene and object are in place.
    Render::RenderVideoTargetObject context;
    context.scene = &scene;
    context.object = std::make_shared<Edit::Object>(1, 0, 10);
    context.updateSectionTime();
    return context;
}

TEST(CameraLightTest, EntriesFollowTheAnglesBrightnessAndShadowSwitch)
{
    // colourScale is brightness / 100 and has no upper limit, while unlit is what is left to 1 and
    // stops at 0. Brightness 40 gives 0.4 and 0.6; brightness 200 gives 2.0 and 0.0, not -1.
    struct Row {
        std::string name;
        float latitude, longitude, tilt, brightness;
        bool shadow;
        std::array<float, 3> direction;
        float colourScale, unlit;
    };
    // The expected directions follow from the angles. Latitude 30 at longitude 0 gives (0, -sin
    // 30, -cos 30) = (0, -0.5, -0.866), so a positive latitude goes towards negative y, and
    // longitude 90 turns the axis from -z to +x.
    const std::vector<Row> rows = {
        {"straight ahead", 0, 0, 0, 50, true, {0, 0, -1}, 0.5f, 0.5f},
        {"longitude 90", 0, 90, 0, 100, true, {1, 0, 0}, 1.0f, 0.0f},
        {"latitude 90", 90, 0, 0, 200, false, {0, -1, 0}, 2.0f, 0.0f},
        {"tilt alone keeps the axis", 0, 0, 45, 0, false, {0, 0, -1}, 0.0f, 1.0f},
        {"brightness 40", 30, 0, 0, 40, true, {0, -0.5f, -0.8660254f}, 0.4f, 0.6f},
    };
    const float colour[3] = {1.0f, 0.5f, 0.25f};
    for (const Row& row : rows) {
        const Light entry = Effect::CameraLight::entryFor(row.latitude, row.longitude, row.tilt, row.brightness, colour,
                                                          row.shadow, 30000);
        // Type 2 is a directional light with a shadow and type 1 is one without. The ambient light
        // in the next test has type 0.
        EXPECT_EQ(entry.type, row.shadow ? 2 : 1) << row.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(entry.pos[i], row.direction[static_cast<std::size_t>(i)], 1e-6f) << row.name;
            EXPECT_NEAR(entry.col[i], colour[i] * row.colourScale, 1e-6f) << row.name;
        }
        EXPECT_NEAR(entry.col[3], row.unlit, 1e-6f) << row.name;
        // The one range argument fills both range and depth. The shadow test further down relies
        // on being able to overwrite depth afterwards.
        EXPECT_EQ(entry.range, 30000.0f) << row.name;
        EXPECT_EQ(entry.depth, 30000.0f) << row.name;
    }
}

TEST(CameraLightTest, LightsAppendTheirEntriesAndShadowSlotsInChainOrder)
{
    auto target = frame(filled(2, 2, {0, 0, 0, 1}));
    Effect::CameraLight light;
    // Brightness is left at its default, which the 0.5 expected in col[3] below shows to be 50.
    // Longitude 90 puts the entry's direction on +x.
    light.longitude.setValueAt(90.0, 0);
    light.shadow.value = false;
    Effect::CameraLightAmbient ambient;
    ambient.brightness.setValueAt(100.0, 0);
    ambient.color.red = 0x33;
    Edit::Scene scene(3, 0);
    Render::RenderVideoTargetObject context = contextOn(scene);
    context.view.target = target.get();
    // The order of these two calls is the order of the entries in target->lights, which the checks
    // on index 0 and 1 depend on.
    light.preInputVideo(context);
    ambient.preInputVideo(context);
    ASSERT_EQ(target->lights.size(), 2u);
    // Neither light casts a shadow, yet both get a slot. Lights and shadow buffers thus keep the
    // same index, and a light's index can be used to find its map.
    EXPECT_EQ(target->shadowBuffers.size(), 2u);
    EXPECT_EQ(target->lights[0].type, 1);
    EXPECT_NEAR(target->lights[0].pos[0], 1.0f, 1e-6f);
    EXPECT_NEAR(target->lights[0].col[3], 0.5f, 1e-6f);
    const Light& second = target->lights[1];
    EXPECT_EQ(second.type, 0);
    // An ambient entry has no direction, and its unlit part is 0. That 0 matters later, because
    // the lighting constants multiply the unlit parts together.
    EXPECT_EQ((std::vector<float>{second.pos[0], second.pos[1], second.pos[2], second.col[3]}),
              (std::vector<float>{0, 0, 0, 0}));
    // 0x33 is 51, and 51 / 255 = 0.2 at brightness 100. Green was left at its default and comes
    // out as 1.
    EXPECT_NEAR(second.col[0], 0.2f, 1e-6f);
    EXPECT_NEAR(second.col[1], 1.0f, 1e-6f);

    // Turning the shadow off hides the range's row.
    light.updateItemVisibility();
    EXPECT_FALSE(light.shadowRange.hasRow);
    light.shadow.value = true;
    light.updateItemVisibility();
    EXPECT_TRUE(light.shadowRange.hasRow);
}

// Builds a light record directly, without going through entryFor, so a test can choose the type,
// colour and unlit part independently. The direction is straight along -z.
Light lightOf(std::int32_t type, float r, float g, float b, float unlit)
{
    Light l;
    l.type = type;
    l.pos[2] = -1.0f;
    l.col[0] = r;
    l.col[1] = g;
    l.col[2] = b;
    l.col[3] = unlit;
    l.range = 2000.0f;
    l.depth = 2000.0f;
    return l;
}

TEST(CameraLightingTest, ConstantsTakeEightLightsAndTheUnlitProduct)
{
    // ambient starts at 1, is multiplied by the unlit part of the lights taken, and has the colour
    // of type 0 lights added. With 0.6 and an ambient light's 0.0 the product is 0, so just the
    // ambient colour (0.2, 0.3, 0.4) remains. Eight lights of 0.5 give 0.5^8 = 0.00390625, and no
    // lights leave 1, an unchanged frame.
    struct Row {
        std::string name;
        std::vector<Light> lights;
        std::array<float, 3> ambient;
        std::int32_t count;
    };
    const std::vector<Row> rows = {
        {"one 40 % light alone", {lightOf(1, 0.4f, 0.4f, 0.4f, 0.6f)}, {0.6f, 0.6f, 0.6f}, 1},
        {"with an ambient light",
         {lightOf(1, 0.4f, 0.4f, 0.4f, 0.6f), lightOf(0, 0.2f, 0.3f, 0.4f, 0.0f)},
         {0.2f, 0.3f, 0.4f},
         2},
        {"nine lights", std::vector<Light>(8, lightOf(1, 1, 1, 1, 0.5f)), {0.00390625f, 0.00390625f, 0.00390625f}, 8},
        {"no lights", {}, {1, 1, 1}, 0},
    };
    auto target = frame(filled(kSide, kSide, {0, 0, 0, 1}));
    Render::RenderVideoTargetObject context;
    // The row is taken by value because the nine-light case adds to its list while the table is
    // const.
    for (Row row : rows) {
        // The ninth light would be easy to notice if it were counted: its unlit part of 0 would
        // wipe out the product and its colour would raise ambient to 5. The expected values stay
        // those of the first eight.
        if (row.name == "nine lights") {
            row.lights.push_back(lightOf(0, 5, 5, 5, 0.0f));
        }
        target->lights = row.lights;
        const auto constant = Effect::OutputShaderEffect::lightingConstants(context, *target, {});
        EXPECT_EQ(constant.lightNum, row.count) << row.name;
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(constant.ambient[c], row.ambient[c], 1e-6f) << row.name;
        }
        for (std::int32_t i = 0; i < row.count; ++i) {
            // Compares whole records as bytes, so the lights must arrive in the constants
            // unchanged and in list order, up to the count.
            EXPECT_EQ(std::memcmp(&constant.source[i], &row.lights[static_cast<std::size_t>(i)], sizeof(Light)), 0)
                << row.name;
        }
    }
    // Only shadowed lights get a shadow-map projection.
    target->lights = {lightOf(1, 1, 1, 1, 0), lightOf(2, 1, 1, 1, 0)};
    const auto constant = Effect::OutputShaderEffect::lightingConstants(context, *target, {});
    float zero[4][4] = {};
    // The projection sits at the light's own index. The shadowed light is second, so slot 1 is
    // filled and slot 0 stays zero, rather than shadowed lights being packed to the front.
    EXPECT_EQ(std::memcmp(constant.projection[0], zero, sizeof zero), 0);
    EXPECT_NE(std::memcmp(constant.projection[1], zero, sizeof zero), 0);
}

// An effect that only gives the frame passes a body to run on.
struct Passes : Effect::OutputShaderEffect {
};

// The channels all differ, so a pass that swaps two of them or treats alpha as a colour fails the
// comparison.
const Pixel kFrameColour{0.6f, 0.5f, 0.4f, 0.8f};

TEST(CameraLightingTest, PassMultipliesTheFrameByTheLightAndKeepsAlphaAndEmptyPixels)
{
    auto target = frame(filled(kSide, kSide, kFrameColour));
    // Surfaces face the viewer (−z); the directional light lies in their plane and adds nothing.
    const Image normals = made(kSide, kSide, [](int x, int y) {
        // A negative fourth component marks a pixel where nothing was drawn. A third of the pixels
        // are marked this way, in diagonals, so lit and untouched pixels lie side by side.
        return (x + y) % 3 == 0 ? Pixel{0, 0, 0, -1} : Pixel{0, 0, -1, 0.5f};
    });
    preset(target->getNormalBuffer()->texture, normals);
    // The translucent normals are empty everywhere, so the opaque normals alone decide the result.
    preset(target->getNormalTransparentBuffer()->texture, filled(kSide, kSide, {0, 0, 0, -1}));
    Light side = lightOf(1, 0.5f, 0.5f, 0.5f, 0.5f);
    side.pos[0] = 1.0f;
    side.pos[2] = 0.0f;
    // The side light's unlit 0.5 times the ambient light's 0 is 0, and its direction is at right
    // angles to the normals. The gain is therefore the ambient colour alone: red 0.6 * 0.25 =
    // 0.15, green 0.5 * 0.5 = 0.25, blue stays 0.4.
    target->lights = {side, lightOf(0, 0.25f, 0.5f, 1.0f, 0.0f)};
    Render::RenderVideoTargetObject context;
    context.view.target = target.get();
    Passes passes;
    const std::array<std::array<float, 3>, 4> rays = {{{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}};
    passes.applyLighting(context, *target, rays);
    const Image got = readBack(*target);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool empty = normals.at(x, y)[3] < 0;
            const Pixel want = empty ? kFrameColour
                                     : Pixel{kFrameColour[0] * 0.25f, kFrameColour[1] * 0.5f, kFrameColour[2],
                                             kFrameColour[3]};
            expectPixelNear(got.at(x, y), want, "pixel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

// Draws as the layer places it: the context's own view.
struct Occluder : Effect::OutputShaderEffect {
    // The override lets the test set the quad's place directly through view.position.
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override
    {
        return context.view;
    }
};

// A 12 x 12 quad 300 in front of the plane z = 0, off its centre on both axes, throws its shadow
// onto the plane under a light 10 degrees off the default camera's axis. The pass's shadow factor
// at each pixel centre (the ratio of the shadowed light's gain to the same light's without shadow)
// matches the 5 x 5 binomial moments of the map the quad was drawn into, looked up where the
// pixel's point of the plane lands in the light's view.
TEST(CameraLightingTest, ShadowedQuadDarkensThePlaneByTheFilteredMap)
{
    const int side = 32;
    auto& service = d3d();
    // The service is shared with the other tests, so the old map size is kept and put back after
    // both renders. The size is set before the shadow buffer is used, and 256 makes the
    // reference's steps of 1 / 256 exactly one texel of the map.
    const std::int32_t savedMapSize = service.shadowBufferSize;
    service.shadowBufferSize = 256;
    Edit::Scene scene(3, 0);
    scene.width = side;
    scene.height = side;
    Render::RenderVideoTargetObject context = contextOn(scene);
    auto camera = std::make_shared<Effect::CameraControl>();
    context.object->effects.list.push_back(camera);
    const float white[3] = {1.0f, 1.0f, 1.0f};
    // Brightness 80 gives a colour of 0.8 and an unlit part of 0.2; the latter is the 0.2
    // subtracted from both frames below. The range is 400, and depth is then set separately to
    // 4096.
    Light light = Effect::CameraLight::entryFor(0, 10, 0, 80, white, true, 400);
    light.depth = 4096.0f;

    // The plane facing the camera fills the frame: depth F / (20 z) = 0.05 at z = 1024.
    const auto lit = [&](std::int32_t type, Image* map) {
        auto target = frame(filled(side, side, {1, 1, 1, 1}));
        preset(target->getNormalBuffer()->texture, filled(side, side, {0, 0, -1, 0.5f}));
        preset(target->getNormalTransparentBuffer()->texture, filled(side, side, {0, 0, 0, -1}));
        preset(target->getDepthBuffer()->texture, exact(side, side, [](int, int) { return Pixel{0.05f, 0, 0, 0}; }));
        preset(target->getTransparentDepthBuffer()->texture, filled(side, side, {0, 0, 0, 0}));
        // Works on a copy, so that the target and camera state of one run do not carry over to the
        // next.
        Render::RenderVideoTargetObject at = context;
        at.view.target = target.get();
        // The camera has to be unset before controlVideo. As the depth-of-field test shows, a call
        // that finds none sets view.camera, and a further call runs the finishing phase.
        at.view.camera.reset();
        camera->controlVideo(at);
        Light entry = light;
        entry.type = type;
        target->lights = {entry};
        // The light is put in by hand rather than through preInputVideo, so its shadow slot has to
        // be added here as well.
        target->shadowBuffers.resize(1);
        if (type == 2) {
            Render::RenderVideoTargetObject quad = at;
            // Light from 10 degrees off the axis moves the shadow by 300 * tan 10 = 53 over the
            // quad's distance to the plane. It lands near x = 50 - 53 = -3, y = 5, well inside the
            // frame's 16 units to either side. Unequal offsets on the two axes would expose a
            // flipped or swapped coordinate.
            quad.view.position[0] = 50.0f;
            quad.view.position[1] = 5.0f;
            quad.view.position[2] = -300.0f;
            auto picture = ShaderTest::upload(filled(12, 12, {1, 1, 1, 1}));
            // The object's opacity, as its own draw just before leaves it bound.
            auto& set = ShaderTest::set();
            set.objectConstantData.alpha = 1.0f;
            {
                Platform::Gpu::ContextScope scope(*service.device);
                service.context->updateSubresource(set.objectConstantBuffer, &set.objectConstantData);
                service.context->vsSetConstantBuffer(0, set.objectConstantBuffer);
            }
            Occluder occluder;
            occluder.drawShadow(entry, quad, *target->getShadowBuffer(0), picture.get(),
                                *Media::VertexListQuadPosUvCommon::getQuad(12, 12));
            *map = readTexture(target->getShadowBuffer(0)->texture);
        }
        Passes passes;
        passes.applyLighting(at, *target, Effect::CameraControl::getCornerRays(side, side, camera->recordFor(at)));
        return readBack(*target);
    };
    Image map;
    const Image plain = lit(1, nullptr);
    const Image shadowed = lit(2, &map);
    service.shadowBufferSize = savedMapSize;

    // Where the plane's point under each pixel centre lands in the light's view.
    Render::RenderVideoTargetObject view = context;
    view.view.camera = context.object;
    Render::LightView toLight;
    // Direction, extent and depth must match the light record used for drawing; otherwise the
    // reference would look in a different place from the pass.
    toLight.offset = {light.pos[0], light.pos[1], light.pos[2], 0.0f};
    toLight.extent = light.range;
    toLight.depth = light.depth;
    camera->controlVideo(view);
    const Platform::Math::Matrix lightMatrix = view.getCameraViewMatrix(view.view, toLight);
    // Binomial weights that add up to 16. Used along both axes they add up to 256, hence the
    // division by 256.0 in the sums.
    const double w[5] = {1, 4, 6, 4, 1};
    int dark = 0;
    int bright = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // One pixel is one unit of the plane with the origin in the frame's middle, so pixel 0
            // has its centre at 0.5 - 16 = -15.5.
            const Platform::Math::Vector4 q = Platform::Math::transform(
                {static_cast<float>(x) + 0.5f - side / 2.0f, static_cast<float>(y) + 0.5f - side / 2.0f, 0.0f, 1.0f},
                lightMatrix);
            // Projected coordinates run from -1 to 1 and texture coordinates from 0 to 1. v is
            // negated because the projected y points up and the rows of the map go down.
            const double u = q.x / q.w * 0.5 + 0.5;
            const double v = 0.5 - q.y / q.w * 0.5;
            const double t = q.z / q.w;
            double mean = 0;
            double square = 0;
            for (int b = -2; b <= 2; ++b) {
                for (int a = -2; a <= 2; ++a) {
                    // The first channel holds depth and the second its square. Outside the map the
                    // border reads 1, the farthest depth, so points beyond its edge count as lit.
                    const Pixel s = bilinearBorder(map, u + a / 256.0, v + b / 256.0, {1, 1, 1, 1});
                    mean += s[0] * w[a + 2] * w[b + 2] / 256.0;
                    square += s[1] * w[a + 2] * w[b + 2] / 256.0;
                }
            }
            // The small constant keeps the variance above 0 where the map is flat, so the quotient
            // below is never 0 / 0 when t equals the mean.
            const double variance = std::clamp(square - mean * mean + 0.0001, 0.0, 1.0);
            // A point nearer than the mean depth is fully lit; behind it, the light falls off by
            // Chebyshev's bound. With mean 0.4, variance 0.0001 and t = 0.5 the factor is 0.0001 /
            // (0.0001 + 0.01), about 0.01.
            const double want = t < mean ? 1.0 : variance / (variance + (t - mean) * (t - mean));
            // The unlit 0.2 is in both frames and no shadow reduces it. Once it is subtracted, the
            // light's colour and angle cancel in the quotient and the shadow factor remains.
            const double got = (shadowed.at(x, y)[0] - 0.2) / (plain.at(x, y)[0] - 0.2);
            EXPECT_NEAR(got, want, 1e-2) << "pixel " << x << "," << y;
            // Pixels on the shadow's soft edge count as neither dark nor bright. These counts keep
            // the test from passing with a shadow that missed the frame, where every factor would
            // be 1.
            dark += want < 0.2 ? 1 : 0;
            bright += want > 0.99 ? 1 : 0;
        }
    }
    // The shadow lies inside the frame, with light around it.
    EXPECT_GT(dark, 20);
    EXPECT_GT(bright, 500);
}

TEST(CameraResolveTest, TranslucentLayerIsLaidOverOnlyInFrontOfTheOpaqueSurface)
{
    auto target = frame(filled(kSide, kSide, kFrameColour));
    // One depth changes along x and the other along y, both in cycles of four, so all 16 pairs
    // occur: in front, behind and equal.
    const Image depth = made(kSide, kSide, [](int x, int) { return Pixel{0.1f * static_cast<float>(x % 4), 0, 0, 0}; });
    const Image layerDepth = made(kSide, kSide, [](int, int y) { return Pixel{0.1f * static_cast<float>(y % 4), 0, 0, 0}; });
    const Pixel layer{0.1f, 0.2f, 0.1f, 0.5f};
    preset(target->getDepthBuffer()->texture, depth);
    preset(target->getTransparentDepthBuffer()->texture, layerDepth);
    preset(target->getTransparentBuffer()->texture, filled(kSide, kSide, layer));
    Passes passes;
    passes.resolveTransparency(*target);
    const Image got = readBack(*target);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Stored depth falls with distance, so the larger value is nearer. Equal depths leave
            // the opaque pixel as it is.
            const bool inFront = depth.at(x, y)[0] < layerDepth.at(x, y)[0];
            Pixel want = kFrameColour;
            if (inFront) {
                for (std::size_t c = 0; c < 4; ++c) {
                    // The layer's colour is already multiplied by its alpha, so it is added whole.
                    // Red becomes 0.1 + 0.6 * 0.5 = 0.4 and alpha 0.5 + 0.8 * 0.5 = 0.9.
                    want[c] = layer[c] + kFrameColour[c] * (1.0f - layer[3]);
                }
            }
            expectPixelNear(got.at(x, y), want, "pixel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

// The camera's finishing phase on an 8 x 8 frame without lights or translucent layers: with
// "深度ぼけ" 0 the frame stays; with b the radius of each pixel follows its distance from the
// focus (the target, 1024 in front of the default eye), 65 where nothing was drawn, and the blur
// matches the reference.
TEST(CameraDepthOfFieldTest, FinishingPhaseBlursByDistanceOnlyWhenAsked)
{
    const Image content = ShaderTest::fixture(11, kSide, kSide);
    // View distances of the drawn pixels; 0 is nothing drawn.
    const float distances[kSide] = {0, 1024, 1100, 1500, 3000, 700, 0, 20000};
    const Image depth = made(kSide, kSide, [&](int x, int y) {
        // Moving on by 3 per row puts all eight distances in each row and each column, so
        // neighbouring pixels get different radii in both directions.
        const float distance = distances[(x + 3 * y) % kSide];
        // Stores 1024 / (20 * distance): the focus at 1024 becomes 0.05. 0 is kept for undrawn
        // pixels, which also avoids a division by zero.
        return Pixel{distance > 0 ? 1024.0f / (20.0f * distance) : 0.0f, 0, 0, 0};
    });
    for (const double blur : {0.0, 2.0, 0.4}) {
        auto target = frame(content);
        preset(target->getDepthBuffer()->texture, depth);
        preset(target->getTransparentDepthBuffer()->texture, filled(kSide, kSide, {0, 0, 0, 0}));
        preset(target->getTransparentBuffer()->texture, filled(kSide, kSide, {0, 0, 0, 0}));
        Edit::Scene scene(3, 0);
        Render::RenderVideoTargetObject context = contextOn(scene);
        auto camera = std::make_shared<Effect::CameraControl>();
        camera->depthOfField.setValueAt(blur, 0);
        context.object->effects.list.push_back(camera);
        context.view.target = target.get();
        // The first call opens the camera and leaves its object in view.camera; the second finds
        // it there and runs the finishing phase on the frame. Depth and translucent buffers must
        // be filled before that.
        camera->controlVideo(context);
        ASSERT_EQ(context.view.camera, context.object);
        camera->controlVideo(context);
        const Image got = readBack(*target);
        const double level = blur * 8.0;
        const Image radius = made(kSide, kSide, [&](int x, int y) {
            const float d = depth.at(x, y)[0];
            if (d <= 0.0f) {
                // 65 lies just above the limit of 64 for drawn pixels, so an undrawn pixel can
                // still be told from a strongly blurred one.
                return Pixel{65, 0, 0, 0};
            }
            // Turns the stored depth back into a distance, 51.2 being 1024 / 20. At distance 3000
            // and blur 2 the radius is (3000 - 1024) / 3000 * 16 = 10.5; at 1024 it is 0.
            const double w = 51.2 / d;
            return Pixel{static_cast<float>(std::min(64.0, std::abs((w - 1024.0) / w) * level)), 0, 0, 0};
        });
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const Pixel want = blur > 0 ? focusBlurReference(content, radius, x, y) : content.at(x, y);
                expectPixelNear(got.at(x, y), want,
                                "blur " + std::to_string(blur) + " pixel " + std::to_string(x) + "," + std::to_string(y),
                                3e-3f);
            }
        }
    }
}

TEST(CameraFilterTest, OptionsAndMaterialWriteThePlacementAndPassThePictureOn)
{
    struct Row {
        std::string name;
        std::vector<std::shared_ptr<Effect::EffectBase>> filters;
        float glossiness;
        bool hideBackFaces;
        std::int32_t billboard;
    };
    auto option = [](std::int32_t orientation, bool hide) {
        auto made = std::make_shared<Effect::CameraOption>();
        made->orientation.value = orientation;
        made->hideBackFace.value = hide;
        return made;
    };
    auto material = [](double gloss) {
        auto made = std::make_shared<Effect::MaterialSetting>();
        made->gloss.setValueAt(gloss, 0);
        return made;
    };
    // An option writes both the back-face switch and the billboard value, so the later one also
    // turns hiding off again, and it leaves glossiness alone. The material writes gloss / 100 and
    // nothing else checked here.
    const std::vector<Row> rows = {
        {"neither: the output's values stay", {}, 0.25f, false, 0},
        {"two options: the later wins", {option(3, true), option(1, false)}, 0.25f, false, 1},
        {"one option", {option(2, true)}, 0.25f, true, 2},
        {"glossiness 100", {material(100.0)}, 1.0f, false, 0},
        {"glossiness 0 and an option", {material(0.0), option(3, false)}, 0.0f, false, 3},
    };
    d3d();
    for (const Row& row : rows) {
        Edit::Scene scene(3, 0);
        Render::RenderVideoTargetObject context = contextOn(scene);
        // A starting value that none of the materials in the table produce, so a glossiness left
        // alone can be told from one that was written.
        context.view.glossiness = 0.25f;
        auto image = std::make_unique<Media::ResourceBuffer>(2, 2);
        // The address is noted before ownership moves through the filters. Finding it again at the
        // end shows that the same buffer was handed on, not a copy.
        Media::ResourceBuffer* const picture = image.get();
        for (const auto& filter : row.filters) {
            image = filter->filterVideo(context, std::move(image));
        }
        EXPECT_EQ(image.get(), picture) << row.name;
        EXPECT_FLOAT_EQ(context.view.glossiness, row.glossiness) << row.name;
        EXPECT_EQ(context.view.hideBackFaces, row.hideBackFaces) << row.name;
        EXPECT_EQ(context.view.billboard, row.billboard) << row.name;
    }
}

TEST(CameraBloomTest, StepsFollowStrengthAndSpread)
{
    using Step = Effect::CameraLightBloom::Step;
    struct Row {
        double strength, spread;
        std::vector<Step> steps;
    };
    // Radius -1 marks an add step, whose factor is strength / 100 * spread / 800; other steps are
    // blurs. The spread is first rounded to a whole number, then divided by 16 (twice), 8, 4 and
    // 2, dropping fractions. 33 gives 2, 2, 4, 8, 16 and 2.5 * 33 / 800 = 0.103125. 15.6 counts as
    // 16, and 0.4 rounds to 0, which like strength 0 leaves no steps.
    const std::vector<Row> rows = {
        {100, 400, {{25, 0}, {25, 0}, {-1, 0.5f}, {50, 0}, {-1, 0.5f}, {100, 0}, {-1, 0.5f}, {200, 0}, {-1, 0.5f}}},
        {250, 33, {{2, 0}, {2, 0}, {-1, 0.103125f}, {4, 0}, {-1, 0.103125f}, {8, 0}, {-1, 0.103125f}, {16, 0},
                   {-1, 0.103125f}}},
        // Below 16 the first blurs have radius 0 and are left out; the adds stay.
        {100, 10, {{-1, 0.0125f}, {1, 0}, {-1, 0.0125f}, {2, 0}, {-1, 0.0125f}, {5, 0}, {-1, 0.0125f}}},
        {100, 15.6, {{1, 0}, {1, 0}, {-1, 0.02f}, {2, 0}, {-1, 0.02f}, {4, 0}, {-1, 0.02f}, {8, 0}, {-1, 0.02f}}},
        {0, 400, {}},
        {100, 0.4, {}},
    };
    for (const Row& row : rows) {
        const std::vector<Step> got = Effect::CameraLightBloom::plan(row.strength, row.spread);
        // Stops the test on a differing count, since the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(got.size(), row.steps.size()) << row.strength << " " << row.spread;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].radius, row.steps[i].radius) << row.spread << " step " << i;
            EXPECT_NEAR(got[i].factor, row.steps[i].factor, 1e-6f) << row.spread << " step " << i;
        }
    }
}

// The box pass of radius r along x or y, texels outside the picture read as 0.
Image boxReference(const Image& source, int r, bool horizontal)
{
    return made(source.width, source.height, [&](int x, int y) {
        Pixel sum{0, 0, 0, 0};
        for (int i = -r; i <= r; ++i) {
            const Pixel t = horizontal ? source.at(x + i, y) : source.at(x, y + i);
            for (std::size_t c = 0; c < 4; ++c) {
                sum[c] += t[c];
            }
        }
        // Divides by the full width even where part of the box is outside, so edges darken. With r
        // = 1 the pixel at x = 0 is (0 + s0 + s1) / 3.
        return ShaderTest::scale(sum, 1.0f / static_cast<float>(2 * r + 1));
    });
}

TEST(CameraBloomTest, BoxPassesSumTheRowAndColumnWithZeroOutside)
{
    d3d();
    Effect::CameraLightBloom::CommonResource resource;
    const Image source = ShaderTest::fixture(5, kSide, kSide);
    // Radius 9 reaches past both ends of the 8-pixel picture from anywhere in it, so each result
    // is the whole row or column divided by 19.
    for (const int r : {1, 3, 9}) {
        // Uploaded again for each radius, because the vertical pass writes its result over the
        // input.
        auto input = ShaderTest::upload(source);
        Media::ResourceBuffer between(kSide, kSide);
        // The two reserved floats fill the block up to 16 bytes, the unit in which Direct3D sizes
        // constant buffers. The factor is worked out here, so the shader receives the box's weight
        // ready to use.
        const struct {
            std::int32_t range;
            float divive;
            float reserved[2];
        } constant{r, 1.0f / static_cast<float>(2 * r + 1), {}};
        const auto buffer = ShaderTest::constantsOf(constant);
        resource.horizontal.draw(between, *input, buffer, nullptr);
        const Image across = boxReference(source, r, true);
        ShaderTest::expectNear(readBack(between), across, "horizontal radius " + std::to_string(r));
        resource.vertical.draw(*input, between, buffer, nullptr);
        // The reference starts from the horizontal pass's actual output instead of the computed
        // one, so rounding in the first pass is not charged to the second.
        ShaderTest::expectNear(readBack(*input), boxReference(readBack(between), r, false),
                               "vertical radius " + std::to_string(r));
    }
}

}  // namespace
