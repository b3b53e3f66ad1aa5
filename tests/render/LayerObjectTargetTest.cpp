#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "VideoSectionFakes.h"
#include "effect/item/EffectItemLayerObject.h"
#include "effect/movement/LinearMove.h"

namespace layer_object_target_test {

// The camera's target and focus positions taken from the objects of other layers.
namespace {

using namespace SectionTest;

// An output stage whose placement is a fixed position.
class PlacedOutput : public FakeEffect {
public:
    PlacedOutput(SlotLog& log, float x, float y, float z) : FakeEffect(log, L"テスト出力", Effect::EffectKind::Output)
    {
        position = {x, y, z};
    }
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override
    {
        Render::RenderVideoTargetObjectView view = context.view;
        for (int i = 0; i < 3; ++i) {
            view.position[i] += position[static_cast<std::size_t>(i)];
        }
        seen = context.object;
        return view;
    }
    std::array<float, 3> position{};
    std::shared_ptr<Edit::Object> seen;
};

class LayerObjectTarget : public ::testing::Test {
protected:
    LayerObjectTarget()
    {
        camera = build.add(9, {build.effect(L"カメラ制御", Effect::EffectKind::Control)});
        context.scene = build.scene.get();
        context.object = camera;
        context.layer = 9;
        // Placements the context already holds must not leak into other objects.
        context.view.position[0] = 1000.0f;
        at(50);
    }

    void at(std::int32_t frame)
    {
        context.frame = frame;
        context.time = frame;
        context.updateSectionTime();
    }

    std::shared_ptr<PlacedOutput> placed(std::int32_t layer, float x, float y, float z)
    {
        auto output = std::make_shared<PlacedOutput>(log, x, y, z);
        build.add(layer, {build.effect(L"テスト入力", Effect::EffectKind::Input), output});
        return output;
    }

    // Layer numbers are 1-based points of the track.
    void pointsTo(std::vector<std::int32_t> layers)
    {
        track.points = std::move(layers);
    }

    SlotLog log;
    SectionTest::SceneBuilder build{log};
    std::shared_ptr<Edit::Object> camera;
    Render::RenderVideoTargetObject context;
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemLayerObject track{owner, L"目標レイヤー", 0.0, 0.0, 1000.0, 1.0};
    Effect::LinearMove linear;
};

}  // namespace

TEST_F(LayerObjectTarget, PointsWithoutAQualifyingObjectGiveTheRoundedDefaults)
{
    placed(0, 10.0f, 20.0f, 30.0f);
    build.filterObject(1);
    placed(2, 1.0f, 1.0f, 1.0f);
    build.scene->layers.ensureLayer(2).layer->hide = true;
    placed(3, 1.0f, 1.0f, 1.0f);
    build.scene->layers.getEntry(3).objects[0]->effects.list[0]->disable = true;
    placed(4, 1.0f, 1.0f, 1.0f);
    build.scene->layers.getEntry(4).objects[0]->effects.list[0]->media = Effect::EffectMedia::Audio;
    const struct {
        const char* name;
        std::int32_t point;
    } rows[] = {
        {"no layer", 0}, {"a filter object", 2}, {"a hidden layer", 3}, {"a disabled input", 4},
        {"an audio input", 5}, {"past the last layer", 11}, {"an empty layer", 7},
    };
    for (const auto& row : rows) {
        pointsTo({row.point});
        // Halves round away from zero at the scratch tracks' scale of 100.
        const std::array<float, 3> p = track.getTargetPosition(context, 0.125f, -0.125f, 0.5f);
        EXPECT_FLOAT_EQ(p[0], 0.13f) << row.name;
        EXPECT_FLOAT_EQ(p[1], -0.13f) << row.name;
        EXPECT_FLOAT_EQ(p[2], 0.5f) << row.name;
    }
    pointsTo({1});
    const std::array<float, 3> p = track.getTargetPosition(context, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(p, (std::array<float, 3>{10.0f, 20.0f, 30.0f}));
}

TEST_F(LayerObjectTarget, BetweenPointsThePositionFollowsTheTracksMovement)
{
    auto output = placed(0, 100.0f, -40.0f, 8.0f);
    pointsTo({1, 3});
    track.initMovement(&linear);
    at(50);
    std::array<float, 3> p = track.getTargetPosition(context, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(p[0], 50.0f, 1e-4);
    EXPECT_NEAR(p[1], -20.0f, 1e-4);
    EXPECT_NEAR(p[2], 4.0f, 1e-4);
    // The other object is evaluated as itself, at the camera's frame, with a fresh placement.
    EXPECT_EQ(output->seen, build.scene->layers.getEntry(0).objects[0]);
    at(0);
    p = track.getTargetPosition(context, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(p[0], 100.0f, 1e-4);
    EXPECT_EQ(context.object, camera);
    EXPECT_EQ(context.view.position[0], 1000.0f);
    EXPECT_EQ(owner.size(), 1u) << "scratch tracks are no items of the effect";
}

TEST_F(LayerObjectTarget, ATrackWithoutPointsRaises)
{
    track.points.clear();
    EXPECT_THROW(track.getTargetPosition(context, 0.0f, 0.0f, 0.0f), std::exception);
}

}  // namespace layer_object_target_test
