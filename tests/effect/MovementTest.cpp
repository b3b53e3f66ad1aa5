/*
 * Tests the value a number track gives at a position for the movement modes, mostly against
 * figures worked out by hand. The fixture fills the mode lookup, place() builds the object in the
 * render context, track() parses a text into an item and at() reads it. X, Y and Z tracks become
 * linked by constructing a group over them, which changes what they return from then on. Random
 * tracks are also compared with a Python script, and the last tests cover base class answers and
 * the properties of the modes.
 */
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementLookup.h"
#include "effect/movement/MovieRange.h"
#include "effect/movement/NoMove.h"
#include "effect/movement/RandomMove.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"
#include "MessageOf.h"
#include "MovementModes.h"
#include "tests/PythonScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace movement_test {

namespace {

using TestSupport::messageOf;

using Effect::EffectItemNumber;
using Effect::MovementLookup;

// The mode lookup is shared, so it is filled before a test and emptied after it; texts that name a
// mode can be parsed only in between.
class MovementTest : public ::testing::Test {
protected:
    void SetUp() override { TestSupport::addMovementModes(); }
    void TearDown() override { MovementLookup::reset(); }

    // An object over start..end with section points at the offsets, as a render context.
    void place(std::int32_t start, std::int32_t end, std::vector<std::int32_t> offsets = {})
    {
        view.object = std::make_shared<Edit::Object>(2, start, end);
        view.object->frame.sectionOffsets = std::move(offsets);
        view.layer = 2;
    }

    // A track read from its text, its point count following the object.
    EffectItemNumber& track(const char* text, const wchar_t* name = L"X", double step = 0.01)
    {
        items.push_back(std::make_unique<EffectItemNumber>(owner, name, 0.0, -100000.0, 100000.0, step));
        items.back()->fromString(text);
        // The vector holds pointers, so this reference stays valid when later calls make it grow.
        return *items.back();
    }

    double at(const EffectItemNumber& item, double position) const
    {
        return item.getValueAtPosition(view, position);
    }

    // Items are built with a reference to this vector, so it is declared before them and destroyed
    // after them.
    std::vector<Effect::EffectItem*> owner;
    std::vector<std::unique_ptr<EffectItemNumber>> items;
    Render::RenderVideoTargetObject view;
};

// A text without a mode name holds its value, and the range mode gives its first point, 3,
// whatever the position; the second point does not enter the value.
TEST_F(MovementTest, HoldAndRangeGivePointZero)
{
    place(0, 100);
    EXPECT_DOUBLE_EQ(at(track("12.5"), 70.0), 12.5);
    EXPECT_DOUBLE_EQ(at(track("3,9,再生範囲,0"), 70.0), 3.0);
    const Effect::MovieRange range;
    EXPECT_EQ(range.pointCount, 2);
    EXPECT_EQ(range.listed, 0);
}

// Sections are 0 to 50 and 50 to 100. The boundary frame belongs to the section it opens, and the
// last section keeps its start value even at the object's end, so the third point, 20, is never
// shown and is reported as unused.
TEST_F(MovementTest, JumpHoldsEachSection)
{
    place(0, 100, {50});
    const EffectItemNumber& item = track("5,10,20,瞬間移動,0");
    for (const double position : {0.0, 25.0, 49.0}) {
        EXPECT_DOUBLE_EQ(at(item, position), 5.0) << position;
    }
    for (const double position : {50.0, 99.0, 100.0}) {
        EXPECT_DOUBLE_EQ(at(item, position), 10.0) << position;
    }
    EXPECT_TRUE(item.movement->isPointUsed(item, 0));
    EXPECT_TRUE(item.movement->isPointUsed(item, 1));
    EXPECT_FALSE(item.movement->isPointUsed(item, 2));
}

// The second number is a change per frame counted from the object's start: at 110 the value is 5 +
// 2 * 10 = 25, and at 160.5 it is 5 + 2 * 60.5 = 126. It is no value to move to, so point 1 is
// reported as unused.
TEST_F(MovementTest, SpeedAddsAChangePerFrame)
{
    place(100, 200, {150});
    const EffectItemNumber& item = track("5,2,移動量指定,4");
    EXPECT_DOUBLE_EQ(at(item, 100.0), 5.0);
    EXPECT_DOUBLE_EQ(at(item, 110.0), 25.0);
    EXPECT_DOUBLE_EQ(at(item, 160.5), 126.0);
    EXPECT_TRUE(item.movement->isPointUsed(item, 0));
    EXPECT_FALSE(item.movement->isPointUsed(item, 1));
}

TEST_F(MovementTest, LinearEasesOnlyAtTheEndsOfTheObject)
{
    place(0, 100);
    const EffectItemNumber& plain = track("0,100,直線移動,0");
    EXPECT_DOUBLE_EQ(at(plain, 50.0), 50.0);
    EXPECT_DOUBLE_EQ(at(plain, 25.0), 25.0);

    place(0, 100, {50});
    // Accelerating first section at t = 0.5: P = 0, 0, 50, 100 gives 31.25.
    const EffectItemNumber& eased = track("0,100,0,直線移動,1");
    EXPECT_DOUBLE_EQ(at(eased, 25.0), 31.25);
    // Acceleration touches the first section only; the second runs evenly from 100 to 0 and is at
    // 50 halfway.
    EXPECT_DOUBLE_EQ(at(eased, 75.0), 50.0);
    // Decelerating last section at t = 0.5: P = 100, 50, 0, 0 gives 31.25.
    const EffectItemNumber& both = track("0,100,0,直線移動,3");
    EXPECT_DOUBLE_EQ(at(both, 25.0), 31.25);
    EXPECT_DOUBLE_EQ(at(both, 75.0), 31.25);
    // Both eased sections meet exactly at the middle point.
    EXPECT_DOUBLE_EQ(at(both, 50.0), 100.0);

    // Ignoring the middle points makes one section over the object.
    const EffectItemNumber& whole = track("0,80,直線移動,4");
    // Three quarters of the way from 0 to 80 is 60, although 75 lies in the object's second half.
    EXPECT_DOUBLE_EQ(at(whole, 75.0), 60.0);
}

// Time is shared out by distance, not by the object's section points. With 0, 100, 300 the
// distances 100 and 200 fill 300 frames at one unit per frame, so point 1 is reached at frame 100
// and not at 150.
TEST_F(MovementTest, TimeControlMovesAtConstantSpeed)
{
    place(0, 300, {150});
    const EffectItemNumber& rising = track("0,100,300,直線移動(時間制御),0");
    EXPECT_DOUBLE_EQ(at(rising, 100.0), 100.0);
    EXPECT_DOUBLE_EQ(at(rising, 150.0), 150.0);
    EXPECT_DOUBLE_EQ(at(rising, 225.0), 225.0);
    const EffectItemNumber& falling = track("300,100,0,直線移動(時間制御),0");
    for (const double position : {0.0, 60.0, 100.0, 200.0, 250.0, 300.0}) {
        EXPECT_NEAR(at(falling, position), 300.0 - position, 1e-9) << position;
    }

    Render::SectionTime record;
    Render::SectionTime::update(record, *view.object, 60, 60.0);
    // 60 units lie within the first distance of 100 and 120 units lie past it. The inner boundary
    // is 100 / 300 of the object.
    EXPECT_EQ(rising.movement->getSectionIndex(rising, record), 0);
    Render::SectionTime::update(record, *view.object, 120, 120.0);
    EXPECT_EQ(rising.movement->getSectionIndex(rising, record), 1);
    EXPECT_EQ(rising.movement->getSectionPositions(*view.object, rising), std::vector<double>{1.0 / 3.0});

    // Accelerating: the first distance counts twice, 200 + 200.
    const EffectItemNumber& accelerating = track("0,100,300,直線移動(時間制御),1");
    // Half of the doubled total of 400 ends the first section, so frame 150 gives 100. Frame 75 is
    // the middle of that section and gives the eased 31.25.
    EXPECT_DOUBLE_EQ(at(accelerating, 150.0), 100.0);
    EXPECT_DOUBLE_EQ(at(accelerating, 75.0), 31.25);
    EXPECT_EQ(accelerating.movement->getSectionPositions(*view.object, accelerating), std::vector<double>{0.5});

    // A linked X/Y pair walks its 2-D path: lengths 50 and 60.
    EffectItemNumber& x = track("0,30,30,直線移動(時間制御),0", L"X");
    EffectItemNumber& y = track("0,40,100,直線移動(時間制御),0", L"Y");
    // The tracks are linked while this group exists, so it has to stay in scope for the reads
    // below.
    Effect::EffectItemNumberGroup group(owner, L"Group", {&x, &y});
    EXPECT_NEAR(at(x, 300.0 * 50.0 / 110.0), 30.0, 1e-9);
    EXPECT_NEAR(at(y, 300.0 * 50.0 / 110.0), 40.0, 1e-9);
    EXPECT_NEAR(at(y, 300.0 * 80.0 / 110.0), 70.0, 1e-9);

    // The time curve (1/3, 1/3, 1/3, 1/3) is the identity.
    EffectItemNumber& curved = track("0,100,300,直線移動(時間制御),0|0.333333333333,0.333333333333,"
                                     "0.333333333333,0.333333333333");
    // The tolerance is wider because the curve's thirds are given to twelve digits only.
    EXPECT_NEAR(at(curved, 100.0), 100.0, 1e-6);

    // Two points have no inner boundary; one point stays put.
    EXPECT_TRUE(rising.movement->getSectionPositions(*view.object, track("0,5,直線移動(時間制御),0")).empty());
    const EffectItemNumber& single = track("42,直線移動(時間制御),0");
    EXPECT_DOUBLE_EQ(at(single, 100.0), 42.0);
    EXPECT_EQ(single.movement->getSectionIndex(single, record), 0);
}

// With two points there are no neighbours to shape the curve, so phantom points stand 60 beyond
// each end, two thirds of the distance of 90.
TEST_F(MovementTest, CurveThroughTwoPointsUsesPhantomEnds)
{
    place(0, 100);
    // Phantom ends -60 and 150; A = 60, S = 90, B = 60; b1 = 24, b2 = 66;
    // c1 = 0.375, c2 = 0.625; at t = 0.25, R = 0.26171875.
    const EffectItemNumber& free = track("0,90,補間移動,0");
    // The control values are symmetric, 24 + 66 = 90 and 0.375 + 0.625 = 1, so halfway in time is
    // halfway in value. At R = 0.26171875 the cubic terms are about 10.271 + 10.013 + 1.613 =
    // 21.897.
    EXPECT_NEAR(at(free, 50.0), 45.0, 1e-12);
    EXPECT_NEAR(at(free, 25.0), 21.897204637527466, 1e-12);
    EXPECT_NEAR(at(free, 100.0), 90.0, 1e-12);
    // Both flags on: b1 = p0 and b2 = p1, so 90 (3R² - 2R³) starts and ends at rest.
    const EffectItemNumber& rest = track("0,90,補間移動,3");
    EXPECT_NEAR(at(rest, 25.0), 15.267273187637329, 1e-12);
    // At frame 1 R is about 0.0112: the resting curve has moved by about 0.034, the free one by
    // about 0.81.
    EXPECT_LT(at(rest, 1.0), 0.05);
    EXPECT_GT(at(free, 1.0), 0.5);
}

// The constant speed variant keeps the control values 24 and 66 but has another time mapping, so a
// quarter of the time gives 22.55 where the plain curve gives 21.90.
TEST_F(MovementTest, CurveAtConstantSpeed)
{
    place(0, 100);
    // Nodes -60, 0, 90, 150: L0 = 60, L1 = 90, L2 = 60; b1 = 24, b2 = 66; at a = 0.25, R = 0.26875.
    const EffectItemNumber& item = track("0,90,補間移動(時間制御),0");
    EXPECT_NEAR(at(item, 50.0), 45.0, 1e-12);
    EXPECT_NEAR(at(item, 25.0), 22.551442382812496, 1e-12);

    place(0, 300, {150});
    // Nodes 0, 0, 100, 300, 400: distances 100 and 200.
    const EffectItemNumber& three = track("0,100,300,補間移動(時間制御),0");
    // The boundary lies at 100 / 300. Frame 150 is half of the object and so already in section 1,
    // while frame 100 falls exactly on the middle point.
    EXPECT_EQ(three.movement->getSectionPositions(*view.object, three), std::vector<double>{1.0 / 3.0});
    Render::SectionTime record;
    Render::SectionTime::update(record, *view.object, 150, 150.0);
    EXPECT_EQ(three.movement->getSectionIndex(three, record), 1);
    EXPECT_NEAR(at(three, 100.0), 100.0, 1e-9);

    const EffectItemNumber& single = track("42,補間移動(時間制御),0");
    EXPECT_DOUBLE_EQ(at(single, 10.0), 42.0);
}

// From 0 to 350 degrees the short way is -10, so a linked Z passes -2.5 at a quarter and -5
// halfway. The same track read alone gives 175.
TEST_F(MovementTest, RotationTakesTheShortestArc)
{
    place(0, 100);
    EffectItemNumber& x = track("0,0,直線移動(回転),0", L"X");
    EffectItemNumber& y = track("0,0,直線移動(回転),0", L"Y");
    EffectItemNumber& z = track("0,350,直線移動(回転),0", L"Z");
    // Outside a group of three it is a straight line.
    EXPECT_NEAR(at(z, 50.0), 175.0, 1e-9);
    Effect::EffectItemNumberGroup group(owner, L"Group", {&x, &y, &z});
    // Looser than the straight line check, since the linked result comes from a rotation of three
    // axes and not from one number.
    EXPECT_NEAR(at(z, 50.0), -5.0, 1e-4);
    EXPECT_NEAR(at(x, 50.0), 0.0, 1e-4);
    EXPECT_NEAR(at(y, 50.0), 0.0, 1e-4);
    EXPECT_NEAR(at(z, 25.0), -2.5, 1e-4);
}

// Z turns by 30 degrees in each section of 30 frames, so the smooth path must match the frame
// number. The middle section is read, where real points exist on both sides.
TEST_F(MovementTest, SmoothRotationOfAUniformTurnIsLinear)
{
    place(0, 90, {30, 60});
    EffectItemNumber& x = track("0,0,0,0,補間移動(回転),0", L"X");
    EffectItemNumber& y = track("0,0,0,0,補間移動(回転),0", L"Y");
    EffectItemNumber& z = track("0,30,60,90,補間移動(回転),0", L"Z");
    // Read before the group exists, to be compared once the link is switched off again.
    const double outside = at(z, 45.0);
    Effect::EffectItemNumberGroup group(owner, L"Group", {&x, &y, &z});
    for (const double t : {0.0, 0.25, 0.5, 0.75}) {
        EXPECT_NEAR(at(z, 30.0 + 30.0 * t), 30.0 + 30.0 * t, 1e-3) << t;
        EXPECT_NEAR(at(x, 30.0 + 30.0 * t), 0.0, 1e-3) << t;
    }
    // Clearing the flag is enough to return to the reading of a single track; the group need not
    // be destroyed.
    group.linked = false;
    EXPECT_DOUBLE_EQ(at(z, 45.0), outside);
}

TEST_F(MovementTest, RandomWanderingIsReproducible)
{
    place(10, 400);
    const EffectItemNumber& item = track("-20,80,ランダム移動,4|15");
    // The same item, object and time give the same value; so does a copy of the item.
    const double value = at(item, 123.0);
    EXPECT_EQ(at(item, 123.0), value);
    const EffectItemNumber& twin = track("-20,80,ランダム移動,4|15");
    EXPECT_EQ(at(twin, 123.0), value);
    // The points span 100, and values between the drawn ones may pass either end by up to a fifth
    // of that, so -40 to 100 is accepted.
    EXPECT_GE(value, -20.0 - 20.0);
    EXPECT_LE(value, 80.0 + 20.0);
    // Another layer or instance draws other numbers.
    view.layer = 3;
    EXPECT_NE(at(item, 123.0), value);
    view.layer = 2;
    view.instanceIndex = 1;
    EXPECT_NE(at(item, 123.0), value);
    view.instanceIndex = 0;
    EXPECT_FALSE(item.movement->canDrawPath(item));
}

// The script prints the seed first and then one number per key in the order given, which is why
// both key lists must agree.
TEST_F(MovementTest, RandomWanderingMatchesTheReference)
{
    place(10, 400);
    const EffectItemNumber& item = track("-20,80,ランダム移動,4|15");
    const char* source = std::getenv("QV_SOURCE_DIR");
    // The script is found through this environment variable, so the test fails at once when it is
    // not set.
    ASSERT_NE(source, nullptr);
    const std::string script = std::string(source) + "/tests/effect/random_unit.py";
    const TestSupport::ScriptRun run =
        TestSupport::runPythonScript(script, "X 100 10000000 -10000000 0 10 2 0 1 2 3 -1 25");
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    std::istringstream lines(run.output);
    std::int64_t seed = 0;
    lines >> seed;
    // The object's start 10 and layer 2 enter the seed as (10 << 8) ^ 2 = 2562.
    EXPECT_EQ(static_cast<std::int32_t>(item.getRandomSeed() ^ ((10u << 8) ^ 2u)), seed);
    for (const std::int32_t key : {0, 1, 2, 3, -1, 25}) {
        double expected = 0.0;
        lines >> expected;
        EXPECT_EQ(Effect::RandomMove::unit(static_cast<std::int32_t>(seed), key), expected) << key;
        // At a multiple of the interval the value is the key's own value.
        if (key >= 0) {
            // With an interval of 15, key 1 falls on frame 25 and key 25 on frame 385, still
            // inside the object. The unit number is scaled to -20 + 100 * unit. Key -1 lies before
            // the start, so only its unit number is compared.
            EXPECT_NEAR(at(item, 10.0 + 15.0 * key), -20.0 + 100.0 * expected, 1e-9) << key;
        }
    }
}

// Zero, negative, huge, NaN and infinite intervals must read exactly like an interval of 1, at
// whole frames and between them.
TEST_F(MovementTest, RandomIntervalsThatCannotBeUsedCountAsOne)
{
    place(0, 100);
    const EffectItemNumber& one = track("0,100,ランダム移動,4|1");
    for (const char* text : {"0,100,ランダム移動,4|0", "0,100,ランダム移動,4|-3", "0,100,ランダム移動,4|1e20",
                             "0,100,ランダム移動,4|nan", "0,100,ランダム移動,4|inf"}) {
        const EffectItemNumber& item = track(text);
        for (const double position : {3.0, 7.5, 40.0}) {
            EXPECT_EQ(at(item, position), at(one, position)) << text << " " << position;
        }
    }
}

// An edit passes only the object and a time, without a render context. The comparison is exact and
// covers both ends of the object and fractional positions.
TEST_F(MovementTest, AnEditReadsWhatARenderOfTheObjectReads)
{
    // Modes that read the object's neighbouring sections, its start, layer and
    // instance, and the whole object as one section.
    const char* texts[] = {"0,40,-10,90,補間移動,0", "-20,80,ランダム移動,4|7", "0,30,60,90,直線移動(時間制御),0",
                           "0,80,直線移動,4", "5,10,20,30,瞬間移動,0"};
    place(20, 320, {30, 150});
    for (const char* text : texts) {
        const EffectItemNumber& item = track(text);
        for (const double position : {20.0, 33.5, 49.0, 170.25, 320.0}) {
            const Render::SectionTime time = item.getSectionTime(*view.object, position);
            EXPECT_EQ(item.getValueFor(*view.object, time), at(item, position)) << text << " " << position;
        }
    }
    // A render of another instance or layer reads other random numbers than the edit.
    const EffectItemNumber& random = track(texts[1]);
    const Render::SectionTime time = random.getSectionTime(*view.object, 100.0);
    view.instanceIndex = 1;
    // The edit's value stands for instance 0 on the object's own layer, so changing either one in
    // the render context gives a different number.
    EXPECT_NE(random.getValueFor(*view.object, time), at(random, 100.0));
    view.instanceIndex = 0;
    view.layer = 3;
    EXPECT_NE(random.getValueFor(*view.object, time), at(random, 100.0));
}

// The linear mode shows the defaults: no section index (-1), inner boundaries taken from the
// object's offsets, 100 / 300 and 200 / 300, points in use and a path that can be drawn.
TEST_F(MovementTest, BaseAnswers)
{
    place(0, 300, {100, 200});
    const EffectItemNumber& item = track("0,1,2,3,直線移動,0");
    Render::SectionTime record;
    EXPECT_EQ(item.movement->getSectionIndex(item, record), -1);
    const std::vector<double> positions = item.movement->getSectionPositions(*view.object, item);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_DOUBLE_EQ(positions[0], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(positions[1], 2.0 / 3.0);
    EXPECT_TRUE(item.movement->isPointUsed(item, 3));
    EXPECT_TRUE(item.movement->canDrawPath(item));

    EffectItemNumber empty(owner, L"X", 0.0, 0.0, 1.0, 1.0);
    // Without points there is no index to clamp to, so these five modes raise the same error
    // instead of reading past the end.
    empty.points.clear();
    for (const wchar_t* name : {L"移動無し", L"直線移動", L"瞬間移動", L"補間移動", L"直線移動(時間制御)"}) {
        empty.movement = MovementLookup::find(name);
        EXPECT_EQ(messageOf([&] { at(empty, 5.0); }),
                  "item value index out of range.\n\n[Place]\nEffect::EffectItemNumber::clampValueIndex()");
    }
    // The base class can be constructed, but asking it for a value raises an error; a mode has to
    // supply its own getValue.
    const Effect::MovementBase plain(L"素", -1, -1, -1, -1, 1, 1, 0);
    EXPECT_EQ(messageOf([&] { plain.getValue(item, record, view); }),
              "not implement.\n\n[Place]\nEffect::MovementBase::getValue()");
}

TEST_F(MovementTest, ModesDescribeThemselves)
{
    // Holding and range have a fixed point count, 1 and 2; the others use -1. The two
    // time-controlled modes alone use a time curve and have anchorEditAnyFrame off. Only the range
    // mode is unlisted, and only the random mode brings a default parameter, its interval of 15.
    const struct {
        const wchar_t* name;
        std::int32_t pointCount, accelerate, decelerate, whole;
        std::uint8_t anyFrame, listed, curve;
        std::vector<double> params;
    } cases[] = {
        {L"移動無し", 1, -1, -1, 0, 1, 1, 0, {}},
        {L"再生範囲", 2, -1, -1, 0, 1, 0, 0, {}},
        {L"直線移動", -1, 0, 0, 0, 1, 1, 0, {}},
        {L"直線移動(時間制御)", -1, 0, 0, 0, 0, 1, 1, {}},
        {L"直線移動(回転)", -1, 0, 0, 0, 1, 1, 0, {}},
        {L"補間移動", -1, 1, 1, -1, 1, 1, 0, {}},
        {L"補間移動(時間制御)", -1, -1, -1, -1, 0, 1, 1, {}},
        {L"補間移動(回転)", -1, -1, -1, -1, 1, 1, 0, {}},
        {L"ランダム移動", -1, -1, -1, 2, 1, 1, 0, {15.0}},
        {L"瞬間移動", -1, -1, -1, -1, 1, 1, 0, {}},
        {L"移動量指定", -1, -1, -1, 2, 1, 1, 0, {}},
    };
    for (const auto& c : cases) {
        const Effect::MovementBase* mode = MovementLookup::find(c.name);
        EXPECT_EQ(std::wstring(mode->name), c.name);
        EXPECT_EQ(mode->pointCount, c.pointCount);
        EXPECT_EQ(mode->accelerateOption, c.accelerate);
        EXPECT_EQ(mode->decelerateOption, c.decelerate);
        EXPECT_EQ(mode->wholeObjectOption, c.whole);
        EXPECT_EQ(mode->anchorEditAnyFrame, c.anyFrame);
        EXPECT_EQ(mode->listed, c.listed);
        EXPECT_EQ(mode->usesTimeCurve, c.curve);
        EXPECT_EQ(mode->defaultParams, c.params);
        EXPECT_TRUE(mode->defaultCurve.empty());
    }
}

}  // namespace

}  // namespace movement_test
