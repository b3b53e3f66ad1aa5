// "パーティクル出力": the particles of a frame as the vertex list handed to the draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/SeededRandom.h"
#include "effect/movement/MovementLookup.h"
#include "effect/object/ParticleOutput.h"
#include "media/VertexListQuad.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "MovementModes.h"
#include "PythonReference.h"

namespace {

using System::Math::randomSeed;
using System::Math::randomNext;
using System::Math::randomUnit;

// The size handed to emitParticles. Without an input mesh a particle at full scale has a first
// edge of kWidth, which the width checks below rely on.
constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// One particle as drawn: its centre, its first edge and its alpha.
struct Quad {
    // The mean of the four corners, so turning the particle about its own centre leaves it
    // unchanged.
    float x, y, z;
    float edge[3];
    float alpha;

    // The length of the first edge in space, which measures the particle's scale whichever way it
    // is turned.
    float width() const { return std::sqrt(edge[0] * edge[0] + edge[1] * edge[1] + edge[2] * edge[2]); }
};

// Writes the item's value at index 0. The effect lives for a whole test, so a value set here holds
// until it is set again, also across the rows of a loop.
void fixed(Effect::EffectItemNumber& item, double value)
{
    item.setValueAt(value, 0);
}

class ParticleOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The movement lookup is static state, so the modes are added before each test and cleared
        // in TearDown. The tests that parse a path from a string name one of these modes.
        TestSupport::addMovementModes();
        place(2, 0, 99);
        // Straight down at 100 pixels a second, 20 a second, unless a test says otherwise.
        fixed(effect.velocity, 100);
        fixed(effect.spread, 0);
    }
    void TearDown() override { Effect::MovementLookup::reset(); }

    // Replaces the object and leaves the effect's settings alone. Layer and start frame feed
    // randomBase, so a new placing also changes the random pattern.
    void place(std::int32_t layer, std::int32_t start, std::int32_t end)
    {
        object = std::make_shared<Edit::Object>(layer, start, end);
    }

    // Builds a fresh context. The frame is the floor of the time while the time keeps its
    // fraction, so 50.5 gives frame 50. The scene is passed as a raw pointer owned by the fixture,
    // so a context must not outlive the test. The section time is updated last, once object, frame
    // and time are in place.
    Render::RenderVideoTargetObject contextAt(double time) const
    {
        Render::RenderVideoTargetObject context;
        context.scene = scene.get();
        context.object = object;
        context.layer = object->layer;
        context.frame = static_cast<std::int32_t>(std::floor(time));
        context.time = time;
        context.updateSectionTime();
        return context;
    }

    // The vertex list emitted at the time; empty when nothing is to be drawn.
    std::vector<Media::XYZ_UV> vertices(double time)
    {
        // A new context for each call starts without a mesh. A reused one would hand the last list
        // back in as the shape of every particle.
        Render::RenderVideoTargetObject context = contextAt(time);
        if (!effect.emitParticles(context, kWidth, kHeight)) {
            return {};
        }
        // With no input mesh the list is expected to be of the textured class. Another class fails
        // the test and yields an empty vector, so the null pointer is not followed.
        const auto* list = dynamic_cast<const Media::VertexListQuadPosUv*>(context.vertexList.get());
        EXPECT_NE(list, nullptr);
        return list != nullptr ? list->vertices : std::vector<Media::XYZ_UV>{};
    }

    // Folds each four vertices into one Quad and keeps the list's order, newest particle first.
    // The edge runs from corner 0 to corner 1, so an unturned particle has it along +x.
    std::vector<Quad> quads(double time)
    {
        const std::vector<Media::XYZ_UV> v = vertices(time);
        EXPECT_EQ(v.size() % 4, 0u);
        std::vector<Quad> out;
        // The size check above does not stop the test, so this bound keeps an incomplete last
        // group from being read.
        for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
            Quad q{};
            q.x = (v[i].x + v[i + 1].x + v[i + 2].x + v[i + 3].x) / 4;
            q.y = (v[i].y + v[i + 1].y + v[i + 2].y + v[i + 3].y) / 4;
            q.z = (v[i].z + v[i + 1].z + v[i + 2].z + v[i + 3].z) / 4;
            q.edge[0] = v[i + 1].x - v[i].x;
            q.edge[1] = v[i + 1].y - v[i].y;
            q.edge[2] = v[i + 1].z - v[i].z;
            q.alpha = v[i].alpha;
            for (std::size_t k = 1; k < 4; ++k) {
                EXPECT_EQ(v[i + k].alpha, q.alpha) << "one alpha a particle";
            }
            out.push_back(q);
        }
        return out;
    }

    // Seconds since the object's first frame at the time, 30 frames a second.
    double elapsed(double time) const { return (time - object->frame.start) / 30.0; }

    std::unique_ptr<Edit::Scene> scene = std::make_unique<Edit::Scene>(0, 0);
    std::shared_ptr<Edit::Object> object;
    Effect::ParticleOutput effect;
};

// Checks the generator against a Python script, which needs QV_SOURCE_DIR to be set. The script
// prints the base first and then pairs of a raw value and its unit.
TEST_F(ParticleOutputTest, RandomValuesMatchTheReference)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    struct Row {
        std::int32_t layer;
        std::int32_t start;
        std::int64_t n;
    };
    // Covers both sides of layer 32767, negative layers and starts, the largest 32-bit start, and
    // a particle number beyond 32 bits.
    const Row rows[] = {{0, 0, 0},       {3, -17, 12345}, {99, 100000, 9999}, {32767, 2147483647, 1ll << 40},
                        {32768, 5, 1}, {-1, -1, 77}};
    constexpr int kFollowing = 6;
    for (const Row& row : rows) {
        const std::string what = std::to_string(row.layer) + " " + std::to_string(row.start) + " " +
                                 std::to_string(row.n);
        const std::string output =
            TestSupport::pythonOutput(source, "particle_random.py", what + " " + std::to_string(kFollowing));
        ASSERT_FALSE(output.empty()) << what;
        std::istringstream lines(output);
        std::int64_t base = 0;
        lines >> base;
        EXPECT_EQ(Effect::ParticleOutput::randomBase(row.layer, row.start), base) << what;
        std::uint64_t value = randomSeed(base, row.n);
        // Seven pairs are read: the seed itself and the six values that follow it.
        for (int i = 0; i <= kFollowing; ++i) {
            std::uint64_t want = 0;
            double unit = 0.0;
            lines >> want >> unit;
            // Stops on short output. Otherwise failed reads would be compared as if they were
            // reference values.
            ASSERT_TRUE(lines) << what;
            EXPECT_EQ(value, want) << what << " value " << i;
            EXPECT_EQ(static_cast<double>(randomUnit(value)), unit) << what << " value " << i;
            value = randomNext(value);
        }
    }
}

TEST_F(ParticleOutputTest, NoFrequencyEmitsNothing)
{
    // A rate of 0 makes emitParticles return false, and the context's list stays null.
    fixed(effect.rate, 0);
    Render::RenderVideoTargetObject context = contextAt(30);
    EXPECT_FALSE(effect.emitParticles(context, kWidth, kHeight));
    EXPECT_EQ(context.vertexList, nullptr);
}

// Particle k leaves at k / f seconds and is drawn newest first; ages show in how far it fell.
TEST_F(ParticleOutputTest, AgesCountFromTheObjectsStart)
{
    struct Row {
        double frequency;
        std::int32_t start;
        double time;
        std::size_t count;
    };
    // The count is floor(seconds * frequency) + 1, as particle 0 leaves at once. For 7 a second
    // from frame 40 at time 50.5: 10.5 / 30 = 0.35 seconds, times 7 is 2.45, so particles 0, 1 and
    // 2 exist.
    const Row rows[] = {
        {20, 0, 0, 1}, {20, 100, 100, 1}, {20, 0, 60, 41}, {7, 0, 10, 3}, {7, 40, 50.5, 3}, {0.5, 0, 100, 2},
    };
    for (const Row& row : rows) {
        const std::string what = std::to_string(row.frequency) + " from " + std::to_string(row.start) + " at " +
                                 std::to_string(row.time);
        // 200 frames keep each row's time inside the object; the default placing would end before
        // frame 100.
        place(2, row.start, row.start + 199);
        fixed(effect.rate, row.frequency);
        const std::vector<Quad> got = quads(row.time);
        ASSERT_EQ(got.size(), row.count) << what;
        for (std::size_t j = 0; j < got.size(); ++j) {
            // The list is newest first, so index 0 is the highest particle number and the last
            // index is particle 0.
            const double k = static_cast<double>(row.count - 1 - j);
            const double age = elapsed(row.time) - k / row.frequency;
            EXPECT_NEAR(got[j].y, 100.0 * age, 1e-3) << what << " particle " << k;
            EXPECT_EQ(got[j].x, 0.0f) << what;
            EXPECT_FLOAT_EQ(got[j].width(), static_cast<float>(kWidth)) << what;
            EXPECT_EQ(got[j].alpha, 1.0f) << what;
        }
    }
    // The first frame holds one particle of age 0, at the emitter.
    fixed(effect.x, 12);
    fixed(effect.y, -7);
    // The object and rate of the last row still stand. At the start frame the count is 1 whatever
    // the rate.
    const std::vector<Quad> first = quads(object->frame.start);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].x, 12.0f);
    EXPECT_EQ(first[0].y, -7.0f);
}

TEST_F(ParticleOutputTest, LifeEndsOldParticles)
{
    // A life of 0 means no limit. The limit is inclusive: with 0.5 seconds the ages 0, 0.05 up to
    // 0.5 remain, which is 0.5 * 20 + 1 = 11 particles.
    for (const double life : {0.0, 1.0, 0.5}) {
        fixed(effect.lifetime, life);
        const std::vector<Quad> got = quads(60);
        // Ages 0, 0.05, … 2 seconds; none expire without a life.
        const std::size_t want = life > 0 ? static_cast<std::size_t>(life * 20) + 1 : 41;
        EXPECT_EQ(got.size(), want) << life;
        for (const Quad& q : got) {
            EXPECT_LE(q.y, 100.0 * (life > 0 ? life : 2.0) + 1e-3) << life;
        }
    }
}

TEST_F(ParticleOutputTest, TransparencyFadesAndClamps)
{
    struct Row {
        double transparency;
        double speed;
        std::size_t count;
    };
    // Alpha is 1 - (transparency + speed * age) / 100, and a particle whose alpha reaches 0 is
    // left out. With 20 and 40 the one aged 2 seconds gets 20 + 80 = 100 percent, so 40 of 41
    // remain. At 99.99 the newest still has alpha 0.0001 and is kept.
    const Row rows[] = {{0, 0, 41}, {100, 0, 0}, {0, -50, 41}, {20, 40, 40}, {99.99, -10, 41}};
    for (const Row& row : rows) {
        fixed(effect.transparency, row.transparency);
        fixed(effect.transparencySpeed, row.speed);
        const std::vector<Quad> got = quads(60);
        ASSERT_EQ(got.size(), row.count) << row.transparency << " " << row.speed;
        for (const Quad& q : got) {
            // At 100 pixels a second straight down, the age can be read back from y.
            const double age = q.y / 100.0;
            const double want = std::min(1.0, 1.0 - (row.transparency + row.speed * age) * 0.01);
            EXPECT_NEAR(q.alpha, want, 1e-5) << row.transparency << " " << row.speed << " age " << age;
            // A negative speed would push alpha above 1, so here the clamp must give exactly 1.
            if (row.transparency == 0 && row.speed <= 0) {
                EXPECT_EQ(q.alpha, 1.0f);
            }
        }
    }
}

TEST_F(ParticleOutputTest, EmissionStopsBeforeTheEndAndEmittedParticlesMoveOn)
{
    // Frame 100 less one second at 30 frames a second: particles leaving after frame 70 are not made.
    fixed(effect.stopBefore, 1);
    const std::vector<Quad> at90 = quads(90);
    // g = 1.5 k: particle 46 leaves at frame 69, 47 at 70.5.
    ASSERT_EQ(at90.size(), 47u);
    // The newest is particle 46, which left at 2.3 seconds. At frame 90 it is 0.7 seconds old and
    // has fallen 70 pixels.
    EXPECT_NEAR(at90.front().y, 100.0 * (3.0 - 46 / 20.0), 1e-3);
    const std::vector<Quad> at99 = quads(99);
    ASSERT_EQ(at99.size(), 47u);
    for (std::size_t j = 0; j < at99.size(); ++j) {
        // No particle was added between the two times, so an index means the same particle in both
        // lists. Nine frames are 0.3 seconds, or 30 pixels.
        EXPECT_NEAR(at99[j].y - at90[j].y, 100.0 * 9 / 30.0, 1e-3) << j;
    }
    // Before the stop the stream runs as without it.
    fixed(effect.stopBefore, 0);
    // Frame 69 is the moment particle 46 leaves, the last one before the stop takes effect.
    const std::size_t unstopped = quads(69).size();
    fixed(effect.stopBefore, 1);
    EXPECT_EQ(quads(69).size(), unstopped);
}

TEST_F(ParticleOutputTest, OnlyTheNewestTenThousandCount)
{
    // The object must be long enough to emit more than the limit: at 500 a second that takes 20
    // seconds, or 600 frames.
    place(2, 0, 2000);
    fixed(effect.rate, 500);
    struct Row {
        double time;
        std::int64_t oldest;
    };
    // 10,001 and 15,001 particles emitted by then.
    for (const Row& row : {Row{600, 1}, Row{900, 5001}}) {
        const std::vector<Quad> got = quads(row.time);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(Effect::ParticleOutput::maxParticles)) << row.time;
        EXPECT_NEAR(got.front().y, 0.0, 1e-3) << row.time;
        // At frame 900 the oldest kept is particle 5001, aged 30 - 10.002 = 19.998 seconds and so
        // 1999.8 pixels down. The tolerance is wider because the coordinates are larger.
        EXPECT_NEAR(got.back().y, 100.0 * (elapsed(row.time) - row.oldest / 500.0), 1e-2) << row.time;
    }
    // With a life, the skipped old ones still count towards the 10,000.
    fixed(effect.lifetime, 10);
    // Ages from 0 to 10 seconds at 500 a second, both ends included, make 5001 particles.
    EXPECT_EQ(quads(900).size(), 5001u);
}

// Direction and spread: the unit of the particle's second random value turns it.
TEST_F(ParticleOutputTest, SpreadTurnsEachParticleByItsRandomValue)
{
    place(5, 3, 200);
    fixed(effect.direction, 10);
    fixed(effect.spread, 90);
    fixed(effect.gravity, 60);
    const double time = 63;
    const std::vector<Quad> got = quads(time);
    ASSERT_EQ(got.size(), 41u);
    // Must use the same layer and start frame as the placing above, or the expected random values
    // belong to another pattern.
    const std::int64_t base = Effect::ParticleOutput::randomBase(5, 3);
    for (std::size_t j = 0; j < got.size(); ++j) {
        const auto k = static_cast<std::int64_t>(got.size() - 1 - j);
        const double age = elapsed(time) - k / 20.0;
        // The seed is the first value, so one step gives the second. The particle number alone
        // selects the sequence, so a particle keeps its direction from frame to frame.
        const double unit = randomUnit(randomNext(randomSeed(base, k)));
        // The spread is centred on the direction: a unit of 0.5 gives 10 degrees, 0 gives -35 and
        // 1 would give 55.
        const double direction = (10 + 90 * (unit - 0.5)) * kDegree;
        const double distance = 100 * age;
        // Direction 0 points down, along +y, and a positive angle turns the throw towards -x.
        EXPECT_NEAR(got[j].x, -distance * std::sin(direction), 1e-3) << k;
        // Gravity adds half of 60 times the squared age, and it pulls along y whatever the
        // direction.
        EXPECT_NEAR(got[j].y, distance * std::cos(direction) + 30 * age * age, 1e-3) << k;
    }
}

TEST_F(ParticleOutputTest, ScaleAndTurnFollowTheAge)
{
    fixed(effect.zoom, 200);
    fixed(effect.zoomSpeed, -50);
    fixed(effect.angle, 90);
    // The speed counts full turns a second, so 0.25 is the 90 degrees a second used in the
    // expected turn.
    fixed(effect.angleSpeed, 0.25);
    const std::vector<Quad> got = quads(90);
    // Scale 200 - 50 t reaches 0 at four seconds; ages run to three.
    ASSERT_EQ(got.size(), 61u);
    for (const Quad& q : got) {
        const double age = q.y / 100.0;
        const double scale = (200 - 50 * age) * 0.01;
        const double turn = (90 + 90 * age) * kDegree;
        // At age 1 the scale is 1.5 and the turn 180 degrees, so the edge is 64 * 1.5 = 96 long
        // and points along -x.
        EXPECT_NEAR(q.edge[0], kWidth * scale * std::cos(turn), 1e-3) << age;
        EXPECT_NEAR(q.edge[1], kWidth * scale * std::sin(turn), 1e-3) << age;
    }
    // A scale of 0 at each age leaves nothing to draw, and the result is empty instead of a list
    // of flat quads.
    fixed(effect.zoom, 0);
    fixed(effect.zoomSpeed, 0);
    EXPECT_TRUE(quads(90).empty());
}

TEST_F(ParticleOutputTest, RandomRotationTurnsAboutAnAxisOfItsOwn)
{
    fixed(effect.spread, 40);
    // The reference without rotation. Comparing places with it also shows that switching the
    // rotation on does not alter the random value used for the spread.
    const std::vector<Quad> flat = quads(45);
    effect.randomRotation3D.value = true;
    const std::vector<Quad> turned = quads(45);
    ASSERT_EQ(turned.size(), flat.size());
    std::size_t leaning = 0;
    for (std::size_t j = 0; j < turned.size(); ++j) {
        // The particle's place and size stay; only its turn changes.
        EXPECT_NEAR(turned[j].x, flat[j].x, 1e-3) << j;
        EXPECT_NEAR(turned[j].y, flat[j].y, 1e-3) << j;
        EXPECT_NEAR(turned[j].z, 0.0, 1e-3) << j;
        EXPECT_NEAR(turned[j].width(), kWidth, 1e-3) << j;
        // Counts particles whose first edge leaves the picture plane by more than a pixel. Some
        // random turns barely tilt that edge, so only more than half have to.
        leaning += std::abs(turned[j].edge[2]) > 1.0f ? 1 : 0;
    }
    EXPECT_GT(leaning, turned.size() / 2);
}

TEST_F(ParticleOutputTest, RandomOriginTakesAPointOfThePath)
{
    // A straight run from 0 to 297 over frames 0 to 99, which is 3 pixels a frame.
    effect.x.fromString("0.00,297.00,直線移動,0");
    // Without velocity a particle stays where it was made, so x shows its origin directly.
    fixed(effect.velocity, 0);
    effect.randomOrigin.value = true;
    const std::vector<Quad> got = quads(30);
    ASSERT_EQ(got.size(), 21u);
    const std::int64_t base = Effect::ParticleOutput::randomBase(2, 0);
    for (std::size_t j = 0; j < got.size(); ++j) {
        const auto k = static_cast<std::int64_t>(got.size() - 1 - j);
        // The third random value picks a frame on the whole path, even one later than the current
        // time. A unit of 0.5 gives frame 49.5 and x = 148.5.
        const float p = 99.0f * randomUnit(randomNext(randomNext(randomSeed(base, k))));
        EXPECT_NEAR(got[j].x, 3.0 * p, 1e-3) << k;
    }
}

// Relative to the emitter's motion: back points against it, the side across it.
TEST_F(ParticleOutputTest, DirectionFromTheEmittersMotion)
{
    struct Row {
        const char* name;
        const char* x;
        bool direction;
        bool angle;
        double degrees;
        // Where particle k of age t lies, as (g, t, distance, drop); and its first edge's direction.
        double (*wantX)(double g, double distance);
        double (*wantY)(double distance, double drop);
        float edgeX;
        float edgeY;
    };
    // A still emitter has no direction of motion, so the throw is dropped and only gravity acts,
    // even with 25 degrees set. For one moving right, 0 degrees is -x and 90 degrees is up. The
    // last row turns only the particle: it is still thrown down, but its first edge points along
    // +y.
    const Row rows[] = {
        {"still emitter: only gravity", "0.00", true, false, 0, [](double, double) { return 0.0; },
         [](double, double drop) { return drop; }, 1, 0},
        {"still emitter, turned by its motion", "0.00", true, true, 25, [](double, double) { return 0.0; },
         [](double, double drop) { return drop; }, 1, 0},
        {"moving right: thrown back", "0.00,297.00,直線移動,0", true, false, 0,
         [](double g, double distance) { return 3 * g - distance; }, [](double, double drop) { return drop; }, 1, 0},
        {"moving right, 90 degrees: thrown up, turned with its throw", "0.00,297.00,直線移動,0", true, false, 90,
         [](double g, double) { return 3 * g; }, [](double distance, double drop) { return drop - distance; }, 0,
         1},
        {"moving right: turned a quarter", "0.00,297.00,直線移動,0", false, true, 0,
         [](double g, double) { return 3 * g; }, [](double distance, double drop) { return drop + distance; }, 0,
         1},
    };
    fixed(effect.spread, 0);
    fixed(effect.velocity, 400);
    fixed(effect.gravity, 200);
    for (const Row& row : rows) {
        // Each row sets all four varying fields, as the effect keeps what the row before left in
        // it.
        effect.x.fromString(row.x);
        effect.directionAlongPath.value = row.direction;
        effect.angleAlongPath.value = row.angle;
        fixed(effect.direction, row.degrees);
        const double time = 40;
        const std::vector<Quad> got = quads(time);
        ASSERT_EQ(got.size(), 27u) << row.name;
        for (std::size_t j = 0; j < got.size(); ++j) {
            const auto k = static_cast<double>(got.size() - 1 - j);
            // The frame particle k leaves at, 30 / 20 = 1.5 frames apart. Thrown back, particle 20
            // starts at x = 90 from frame 30. At frame 40 it is a third of a second old, has gone
            // 133.3 back to x = -43.3, and has dropped 11.1.
            const double g = k * 1.5;
            const double age = elapsed(time) - k / 20.0;
            const double distance = 400 * age;
            const double drop = 100 * age * age;
            EXPECT_NEAR(got[j].x, row.wantX(g, distance), 1e-2) << row.name << " " << k;
            EXPECT_NEAR(got[j].y, row.wantY(distance, drop), 1e-2) << row.name << " " << k;
            EXPECT_NEAR(got[j].z, 0.0, 1e-3) << row.name << " " << k;
            EXPECT_NEAR(got[j].edge[0], kWidth * row.edgeX, 1e-3) << row.name << " " << k;
            EXPECT_NEAR(got[j].edge[1], kWidth * row.edgeY, 1e-3) << row.name << " " << k;
        }
    }
}

// Nothing is kept between frames: any order gives the same lists, and only the layer and
// the start frame pick the pattern.
TEST_F(ParticleOutputTest, FramesAreAloneAndTheObjectPicksThePattern)
{
    // A moving emitter, spread, gravity and both kinds of turning are on together, so state kept
    // by any of them would show up as a difference.
    effect.x.fromString("-200.00,200.00,直線移動,0");
    fixed(effect.spread, 60);
    fixed(effect.gravity, 200);
    fixed(effect.angleSpeed, 0.5);
    effect.randomRotation3D.value = true;
    effect.directionAlongPath.value = true;
    std::vector<std::vector<Media::XYZ_UV>> inOrder;
    for (int frame = 0; frame < 60; ++frame) {
        inOrder.push_back(vertices(frame));
    }
    std::vector<int> order(60);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed makes the shuffled order repeatable with the same standard library.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (const int frame : order) {
        const std::vector<Media::XYZ_UV> again = vertices(frame);
        // The sizes must agree before memcmp, which reads as many bytes from both lists.
        ASSERT_EQ(again.size(), inOrder[std::size_t(frame)].size()) << frame;
        // Compares bytes with no tolerance, so even 0 and -0 would count as different.
        EXPECT_EQ(std::memcmp(again.data(), inOrder[std::size_t(frame)].data(), again.size() * sizeof(Media::XYZ_UV)),
                  0)
            << frame;
    }

    const std::vector<Media::XYZ_UV> here = vertices(45);
    place(3, 0, 99);
    const std::vector<Media::XYZ_UV> otherLayer = vertices(45);
    place(2, 1, 100);
    // One frame later for an object starting one frame later: elapsed time and length equal those
    // of the first placing, so the lists can differ only through the random pattern.
    const std::vector<Media::XYZ_UV> otherStart = vertices(46);
    place(2, 0, 99);
    EXPECT_EQ(vertices(45).size(), here.size());
    for (const auto* other : {&otherLayer, &otherStart}) {
        ASSERT_EQ(other->size(), here.size());
        EXPECT_NE(std::memcmp(other->data(), here.data(), here.size() * sizeof(Media::XYZ_UV)), 0);
    }
}

// A mesh of the input is the template of every particle; the list keeps its class.
TEST_F(ParticleOutputTest, TheInputsMeshIsEachParticlesShape)
{
    auto mesh = std::make_shared<Media::VertexListQuadPosColor>();
    // Two quads with different depth and alpha, which shows that both are kept per particle.
    mesh->vertices = {{-1, -1, 0, 1, 0, 0, 0.5f}, {1, -1, 0, 1, 0, 0, 0.5f}, {1, 1, 0, 1, 0, 0, 0.5f},
                      {-1, 1, 0, 1, 0, 0, 0.5f}, {0, 0, 5, 0, 1, 0, 1}, {2, 0, 5, 0, 1, 0, 1},
                      {2, 2, 5, 0, 1, 0, 1}, {0, 2, 5, 0, 1, 0, 1}};
    fixed(effect.transparency, 50);
    Render::RenderVideoTargetObject context = contextAt(30);
    context.vertexList = mesh;
    ASSERT_TRUE(effect.emitParticles(context, kWidth, kHeight));
    const auto* list = dynamic_cast<const Media::VertexListQuadPosColor*>(context.vertexList.get());
    ASSERT_NE(list, nullptr);
    // The particles go into a new list. The input mesh may be shared, and it still has its 8
    // vertices afterwards.
    ASSERT_NE(context.vertexList, mesh);
    ASSERT_EQ(list->vertices.size(), 21u * 8u);
    EXPECT_EQ(mesh->vertices.size(), 8u);
    // The oldest particle, a second old: 100 pixels down, at half its alpha.
    const Media::XYZ_COL& last = list->vertices[20 * 8 + 4];
    // Index 20 * 8 + 4 is the first corner of the second quad in the oldest particle. The template
    // has it at (0, 0, 5), so the fall moves it to (0, 100, 5).
    EXPECT_NEAR(last.x, 0.0, 1e-4);
    EXPECT_NEAR(last.y, 100.0, 1e-3);
    EXPECT_EQ(last.z, 5.0f);
    EXPECT_EQ(last.a, 0.5f);
    // The template's alpha is multiplied by the particle's: 0.5 * 0.5 for the first quad, 1 * 0.5
    // for the second.
    EXPECT_EQ(list->vertices[20 * 8].a, 0.25f);
}

TEST_F(ParticleOutputTest, OutputViewAddsTheEmitterAndMarksTransparency)
{
    struct Row {
        const char* name;
        bool pixelExact;
        std::int32_t blend;
        double transparency;
        float wantX;
        std::int32_t wantBlend;
        float wantAlpha;
    };
    // The emitter's x is added to the view's, 5 + 10 = 15, except when pixel exact. Blend 0 keeps
    // the view's 3. A transparency of 0.01 lowers the view's alpha by a factor of 0.999999, not by
    // the 0.9999 that the percentage itself would give.
    const Row rows[] = {
        {"plain", false, 0, 0, 15, 3, 0.5f},
        {"pixel exact keeps the position", true, 0, 0, 5, 3, 0.5f},
        {"a blend mode replaces the view's", false, 12, 0, 15, 12, 0.5f},
        {"transparent particles are not opaque", false, 0, 0.01, 15, 3, 0.5f * 0.999999f},
    };
    for (const Row& row : rows) {
        fixed(effect.x, 10);
        fixed(effect.transparency, row.transparency);
        effect.blend.value = row.blend;
        Render::RenderVideoTargetObject context = contextAt(10);
        context.view.position[0] = 5;
        context.view.alpha = 0.5f;
        context.view.blend = 3;
        context.pixelExact = row.pixelExact;
        const Render::RenderVideoTargetObjectView view = effect.getOutputView(context);
        EXPECT_EQ(view.position[0], row.wantX) << row.name;
        EXPECT_EQ(view.blend, row.wantBlend) << row.name;
        EXPECT_EQ(view.alpha, row.wantAlpha) << row.name;
        // The changed view is a separate result, and the context's own view keeps its position.
        EXPECT_EQ(context.view.position[0], 5.0f) << row.name;
    }
}

}  // namespace
