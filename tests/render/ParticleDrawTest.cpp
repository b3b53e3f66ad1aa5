// "パーティクル出力" drawn on the GPU: the one particle of the first frame lies where the
// standard drawing puts the picture, and nothing is drawn without a frequency.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../media/ObjectShaderSupport.h"
#include "effect/object/ParticleOutput.h"
#include "effect/object/VideoOutput.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace {

using ShaderTest::Image;

constexpr int kFrame = 32;

void fixed(Effect::EffectItemNumber& item, double value)
{
    item.setValueAt(value, 0);
}

// The picture drawn by the output into an empty frame at the object's frame `time`.
Image draw(Effect::EffectBase& output, const Image& picture, double time)
{
    ObjectTest::d3d();
    auto frame = ObjectTest::frame(ShaderTest::blank(kFrame, kFrame));
    Edit::Scene scene(1, 1);
    scene.width = kFrame;
    scene.height = kFrame;
    Render::RenderVideoTargetObject context;
    context.scene = &scene;
    context.object = std::make_shared<Edit::Object>(1, 10, 40);
    context.layer = 1;
    context.frame = static_cast<std::int32_t>(time);
    context.time = time;
    context.updateSectionTime();
    context.view.target = frame.get();
    context.view.position[0] = -2;
    output.outputVideo(context, *frame, ShaderTest::upload(picture));
    EXPECT_EQ(context.view.position[0], -2.0f) << "the output gives the view back";
    return ObjectTest::readBack(*frame);
}

TEST(ParticleDrawTest, TheFirstParticleLiesWhereTheStandardDrawingPutsThePicture)
{
    const Image picture = ShaderTest::fixture(3, 6, 4);
    Effect::VideoOutput standard;
    fixed(standard.x, 5);
    fixed(standard.y, -3);
    const Image want = draw(standard, picture, 10);

    Effect::ParticleOutput particles;
    fixed(particles.x, 5);
    fixed(particles.y, -3);
    ShaderTest::expectNear(draw(particles, picture, 10), want, "first frame");

    // Faded particles are drawn through the vertex alpha.
    fixed(particles.transparency, 50);
    const Image faded = draw(particles, picture, 10);
    for (int y = 0; y < kFrame; ++y) {
        for (int x = 0; x < kFrame; ++x) {
            EXPECT_NEAR(faded.at(x, y)[3], want.at(x, y)[3] * 0.5f, 2e-3f) << x << "," << y;
        }
    }

    fixed(particles.transparency, 0);
    fixed(particles.rate, 0);
    ShaderTest::expectNear(draw(particles, picture, 20), ShaderTest::blank(kFrame, kFrame), "no frequency");
}

}  // namespace
