// Cost of one track value per call, one thread. Goals on the development
// machine: hold, jump, speed and linear <= 50 ns; the curve on three linked
// tracks <= 150 ns; random <= 200 ns; time control over 10 points <= 1 us;
// rotation <= 2 us; reading a 10-point track text <= 2 us.
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/InterpolationMove.h"
#include "effect/movement/InterpolationRotate.h"
#include "effect/movement/InterpolationSpeed.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/LinearRotate.h"
#include "effect/movement/LinearSpeed.h"
#include "effect/movement/MovementLookup.h"
#include "effect/movement/RandomMove.h"
#include "effect/movement/SpeedMove.h"
#include "effect/movement/TeleportationMove.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The initialiser of a function-local static runs once per process, on the first call, so each
// benchmark can call this freely and the modes are not added twice. A benchmark that names a
// further mode in its text needs that mode's class added here.
void registerModes()
{
    static const bool done = [] {
        Effect::MovementLookup::add(std::make_shared<Effect::LinearMove>());
        Effect::MovementLookup::add(std::make_shared<Effect::LinearSpeed>());
        Effect::MovementLookup::add(std::make_shared<Effect::LinearRotate>());
        Effect::MovementLookup::add(std::make_shared<Effect::InterpolationMove>());
        Effect::MovementLookup::add(std::make_shared<Effect::InterpolationSpeed>());
        Effect::MovementLookup::add(std::make_shared<Effect::InterpolationRotate>());
        Effect::MovementLookup::add(std::make_shared<Effect::RandomMove>());
        Effect::MovementLookup::add(std::make_shared<Effect::TeleportationMove>());
        Effect::MovementLookup::add(std::make_shared<Effect::SpeedMove>());
        return true;
    }();
    (void)done;
}

// Ten values for the ten section boundaries of the object in Scene: its start, the eight offsets
// and its end. Callers append a comma and the mode to get a full track text.
const char tenPoints[] = "0,12.5,-30,44.25,100,7,-2.5,60,61,0";

// An object of 9 sections over 900 frames, and three linked tracks moving by the given mode.
struct Scene {
    // Members are initialised in the order they are declared, so this list has to stay above the
    // tracks that receive it.
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemNumber x{owner, L"X", 0.0, -10000.0, 10000.0, 0.01};
    Effect::EffectItemNumber y{owner, L"Y", 0.0, -10000.0, 10000.0, 0.01};
    Effect::EffectItemNumber z{owner, L"Z", 0.0, -10000.0, 10000.0, 0.01};
    std::unique_ptr<Effect::EffectItemNumberGroup> group;
    Render::RenderVideoTargetObject view;

    Scene(const char* mode, bool linked)
    {
        // Comes before the texts are read, since each of them ends with the name of a mode.
        registerModes();
        view.object = std::make_shared<Edit::Object>(1, 0, 900);
        // Eight inner offsets cut the object into nine sections; a change here has to keep step
        // with the number of values in tenPoints.
        view.object->frame.sectionOffsets = {100, 200, 300, 400, 500, 600, 700, 800};
        const std::string text = std::string(tenPoints) + "," + mode;
        x.fromString(text);
        y.fromString(text);
        z.fromString(text);
        if (linked) {
            group = std::make_unique<Effect::EffectItemNumberGroup>(owner, L"Group",
                                                                     std::vector<Effect::EffectItemNumber*>{&x, &y, &z});
        }
    }
};

// Times one value of x per iteration, together with the section time update it depends on. When
// linked, y and z hold the same points and belong to the group, but their own values are not asked
// for.
void run(benchmark::State& state, const char* mode, bool linked)
{
    Scene scene(mode, linked);
    std::int32_t frame = 0;
    for (auto _ : state) {
        // 37 and 900 share no factor, so the frame takes each value from 0 to 899 once before
        // repeating. The steps 37, 74, 111 pass the offset 100 on the third call, so the section
        // changes often.
        frame = (frame + 37) % 900;
        // The quarter frame keeps the time off the section boundaries, which lie on whole frames.
        scene.view.time = frame + 0.25;
        Render::SectionTime::update(scene.view.sectionTime, *scene.view.object, frame, scene.view.time);
        benchmark::DoNotOptimize(scene.x.getValue(scene.view));
    }
}

// The floor for the other figures: a track left at its initial 5.0, with no text read and no
// section time updated in the loop.
void hold(benchmark::State& state)
{
    registerModes();
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemNumber item(owner, L"X", 5.0, 0.0, 10.0, 0.01);
    Render::RenderVideoTargetObject view;
    view.object = std::make_shared<Edit::Object>(1, 0, 900);
    for (auto _ : state) {
        benchmark::DoNotOptimize(item.getValue(view));
    }
}

void readTrackText(benchmark::State& state)
{
    registerModes();
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemNumber item(owner, L"X", 0.0, -10000.0, 10000.0, 0.01);
    // Built outside the loop, so that the time covers the reading and not the joining of strings.
    const std::string text = std::string(tenPoints) + ",直線移動(時間制御),0|0.25,0.1,0.25,0.9";
    for (auto _ : state) {
        // The same item is read into again, so from the second pass on it already holds the points
        // of the pass before.
        item.fromString(text);
        benchmark::DoNotOptimize(item.points.data());
    }
}

BENCHMARK(hold);
// Each capture passes the mode's part of the text and whether the three tracks are grouped.
BENCHMARK_CAPTURE(run, jump, "瞬間移動,0", false);
BENCHMARK_CAPTURE(run, speed, "移動量指定,4", false);
BENCHMARK_CAPTURE(run, linear, "直線移動,3", false);
BENCHMARK_CAPTURE(run, curveThreeTracks, "補間移動,0", true);
BENCHMARK_CAPTURE(run, random, "ランダム移動,4|15", false);
BENCHMARK_CAPTURE(run, timeControlTenPoints, "直線移動(時間制御),0", false);
BENCHMARK_CAPTURE(run, curveTimeControlTenPoints, "補間移動(時間制御),0", true);
BENCHMARK_CAPTURE(run, linearRotation, "直線移動(回転),0", true);
BENCHMARK_CAPTURE(run, curveRotation, "補間移動(回転),0", true);
BENCHMARK(readTrackText);

}  // namespace
