/*
 * Covers the number item of an effect: values kept as scaled 32-bit integers, one per point,
 * together with a movement, flags, parameters and a time curve. Text goes through fromString and
 * toString, and edits go by point index or by section of the object. The fixture registers the
 * movement modes and collects log lines, and undoes both after each test. Items may be tied into
 * groups, whose linked members share movement changes. Many tests set the fields directly to reach
 * one state without going through text.
 */
#include "effect/item/EffectItemNumber.h"

#include "core/Log.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementLookup.h"
#include "project/Object.h"
#include "MessageOf.h"
#include "MovementModes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace effect_item_number_test {

namespace {

using TestSupport::messageOf;

using Effect::EffectItemNumber;
using Effect::MovementLookup;

class EffectItemNumberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::addMovementModes();
        System::Log::handler = [this](const System::Log::Type* type, const char* source, const char* message) {
            logged.push_back(std::string(type->name) + " " + source + " " + message);
        };
    }
    void TearDown() override
    {
        // The handler captures this, so it must be replaced before the fixture is destroyed.
        System::Log::handler = System::Log::discardLine;
        MovementLookup::reset();
    }

    Effect::MovementBase* mode(const wchar_t* name) { return MovementLookup::find(name); }

    std::vector<Effect::EffectItem*> owner;
    std::vector<std::string> logged;
};

TEST_F(EffectItemNumberTest, StepsBecomeAScaleThatFitsThirtyTwoBits)
{
    // Inputs are in user units and results in stored units, value times scale. Step 0.01 gives
    // scale 100, so 100.0 is stored as 10000. Step 0.001 asks for 1000, but 1e7 times 1000 passes
    // 2147483647, so the scale drops to 100. With a maximum of 1e10 even scale 1 is too much: the
    // limit is cut to 2147483647 and a warning is logged.
    const struct {
        double defaultValue, minimum, maximum, step;
        std::int32_t stored, minValue, maxValue, scale;
        bool warned;
    } cases[] = {
        {100.0, -2000.0, 2000.0, 0.01, 10000, -200000, 200000, 100, false},
        {1.0, 0.0, 1e7, 0.001, 100, 0, 1000000000, 100, false},
        {0.0, 0.0, 1e10, 0.001, 0, 0, 2147483647, 1, true},
        {10.0, 0.0, 100.0, 5.0, 10, 0, 100, 1, true},
        {1.5, 0.0, 10.0, 0.5, 3, 0, 20, 2, false},
        {1.0, -1.0, 1.0, 0.25, 4, -4, 4, 4, false},
        {1.0, 0.0, 10.0, 1.0 / 3.0, 3, 0, 30, 3, false},
        {0.0, -1e10, 1e10, 1.0, 0, -2147483647 - 1, 2147483647, 1, true},
        {50.0, 0.0, 100.0, 0.0, 500000000, 0, 1000000000, 10000000, false},
        {3.0, -5.0, 5.0, 1.0, 3, -5, 5, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.step << " max " << c.maximum);
        logged.clear();
        // A step of 5.0 has no whole scale, so it becomes 1 with a warning. A step of 0 ends at
        // 10000000, the largest power of ten that keeps 100.0 within 32 bits.
        EffectItemNumber item(owner, L"幅", c.defaultValue, c.minimum, c.maximum, c.step);
        EXPECT_EQ(item.defaultValue, c.stored);
        EXPECT_EQ(item.minValue, c.minValue);
        EXPECT_EQ(item.maxValue, c.maxValue);
        EXPECT_EQ(item.scale, c.scale);
        EXPECT_EQ(item.points, std::vector<std::int32_t>{c.stored});
        EXPECT_EQ(item.movement, MovementLookup::getNoMove());
        if (c.warned) {
            EXPECT_EQ(logged, std::vector<std::string>{"WARN Effect::EffectItemNumber::EffectItemNumber invalid "
                                                       "number item minimum unit [幅]"});
        } else {
            EXPECT_TRUE(logged.empty());
        }
    }
}

TEST_F(EffectItemNumberTest, ValuesRoundHalvesAwayFromZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The scale is 10 and the limits are 1000.0 each way, so stored values end at 10000. 0.25
    // becomes 2.5 and rounds to 3, and NaN gives 0. 3e9 no longer fits 32 bits once scaled, yet it
    // gives the maximum and not 0.
    const struct {
        double value;
        std::int32_t stored;
    } cases[] = {{0.25, 3},  {-0.25, -3}, {0.24, 2},     {0.05, 1},  {-0.04, 0}, {1.0, 10},
                 {nan, 0},   {inf, 10000}, {-inf, -10000}, {1e300, 10000}, {-1e300, -10000}, {3e9, 10000},
                 {5000.0, 10000}, {-5000.0, -10000}};
    for (const auto& c : cases) {
        EffectItemNumber item(owner, L"値", 7.0, -1000.0, 1000.0, 0.1);
        item.setValueAt(c.value, 0);
        EXPECT_EQ(item.points[0], c.stored) << c.value;
    }
    // No item limits apply here: a result outside 32 bits gives 0. 2147483647.4 rounds down and
    // fits, while 2147483647.6 rounds up to 2147483648 and does not.
    EXPECT_EQ(EffectItemNumber::roundToUnit(2147483647.4), 2147483647);
    EXPECT_EQ(EffectItemNumber::roundToUnit(2147483647.6), 0);
    EXPECT_EQ(EffectItemNumber::roundToUnit(-2147483648.4), -2147483647 - 1);
    EXPECT_EQ(EffectItemNumber::roundToUnit(-2147483648.6), 0);
    EXPECT_EQ(EffectItemNumber::roundToUnit(-2.5), -3);

    EffectItemNumber item(owner, L"値", 0.0, -1000.0, 1000.0, 0.1);
    // Only point 0 exists, so indexes 1 and -1 change nothing and raise nothing.
    item.setValueAt(3.0, 1);
    item.setValueAt(3.0, -1);
    EXPECT_EQ(item.points, std::vector<std::int32_t>{0});
    EXPECT_FLOAT_EQ(item.getPointValue(5), 0.0f);
}

TEST_F(EffectItemNumberTest, AddingReportsChanges)
{
    EffectItemNumber item(owner, L"値", 0.0, -10.0, 10.0, 0.1);
    // The result tells whether the stored value changed: 0.04 is 0.4 units and rounds to no
    // change, while 0.05 is half a unit and rounds up to 1. At the maximum, adding more reports
    // false again.
    EXPECT_FALSE(item.addValueAt(0.04, 0));
    EXPECT_TRUE(item.addValueAt(0.05, 0));
    EXPECT_EQ(item.points[0], 1);
    EXPECT_TRUE(item.addValueAt(50.0, 0));
    EXPECT_EQ(item.points[0], 100);
    EXPECT_FALSE(item.addValueAt(1.0, 0));
    EXPECT_FALSE(item.addValueAt(1.0, 1));
    EXPECT_FALSE(item.addValueAt(1.0, -1));
}

TEST_F(EffectItemNumberTest, TrackTextIsWritten)
{
    EffectItemNumber hundredths(owner, L"X", 0.0, -1000.0, 1000.0, 0.01);
    // Without movement only the value is written. Otherwise come the points, the movement name,
    // the flags and, after a bar, the parameters or the curve. -5 at scale 100 has to keep its
    // sign although its whole part is 0.
    const struct {
        std::vector<std::int32_t> points;
        const wchar_t* movement;
        std::uint32_t flags;
        std::vector<double> params;
        std::vector<double> curve;
        const char* text;
    } cases[] = {
        {{-5}, L"移動無し", 0, {}, {}, "-0.05"},
        {{150}, L"移動無し", 0, {}, {}, "1.50"},
        {{0}, L"移動無し", 0, {}, {}, "0.00"},
        {{-150}, L"移動無し", 0, {}, {}, "-1.50"},
        {{7}, L"移動無し", 0, {}, {}, "0.07"},
        {{-100000}, L"移動無し", 0, {}, {}, "-1000.00"},
        {{0, 10000}, L"直線移動", 0, {}, {}, "0.00,100.00,直線移動,0"},
        {{1, -2, 3}, L"直線移動", 3, {}, {}, "0.01,-0.02,0.03,直線移動,3"},
        {{0, 100}, L"ランダム移動", 4, {15.0}, {}, "0.00,1.00,ランダム移動,4|15"},
        {{0, 100}, L"ランダム移動", 4, {7.25, -0.5}, {}, "0.00,1.00,ランダム移動,4|7.25,-0.5"},
        {{0, 100}, L"直線移動(時間制御)", 0, {}, {0.25, 0.1, 0.25, 0.9}, "0.00,1.00,直線移動(時間制御),0|0.25,0.1,0.25,0.9"},
    };
    for (const auto& c : cases) {
        hundredths.movement = mode(c.movement);
        // One item serves all rows, so each row sets all five fields; one left out would carry
        // over from the row before.
        hundredths.points = c.points;
        hundredths.moveFlags = c.flags;
        hundredths.movementParams = c.params;
        hundredths.timeCurve = c.curve;
        EXPECT_EQ(hundredths.toString(), c.text);
    }

    EffectItemNumber whole(owner, L"Y", 0.0, -1000.0, 1000.0, 1.0);
    whole.movement = mode(L"直線移動");
    whole.points = {0, 100};
    EXPECT_EQ(whole.toString(), "0,100,直線移動,0");
}

TEST_F(EffectItemNumberTest, TrackTextIsRead)
{
    // Flag 4 ignores middle points, and the reader then keeps the first two values: 0,10,20
    // becomes {0, 1000}. Limits apply, so 5000 ends at 100000. 0.004 is 0.4 units and becomes 0,
    // while 0.005 rounds up to 1. Fields the movement has no use for are dropped, as in 0|9|8.
    const struct {
        const char* text;
        const wchar_t* movement;
        std::vector<std::int32_t> points;
        std::uint32_t flags;
        std::vector<double> params;
        std::vector<double> curve;
    } cases[] = {
        {"5", L"移動無し", {500}, 0, {}, {}},
        {" +1.5", L"移動無し", {150}, 0, {}, {}},
        {"5,移動無し,0", L"移動無し", {500}, 0, {}, {}},
        {"0,10,20,直線移動,0", L"直線移動", {0, 1000, 2000}, 0, {}, {}},
        {"0,10,20,直線移動,4", L"直線移動", {0, 1000}, 4, {}, {}},
        {"7,直線移動,1", L"直線移動", {700}, 1, {}, {}},
        {"5000,-5000,直線移動,0", L"直線移動", {100000, -100000}, 0, {}, {}},
        {"1,2,ランダム移動,4|30", L"ランダム移動", {100, 200}, 4, {30.0}, {}},
        {"1,2,ランダム移動,4|30|0.1,0.2", L"ランダム移動", {100, 200}, 4, {30.0}, {}},
        {"0,1,直線移動(時間制御),0|0.25,0.1,0.25,0.9", L"直線移動(時間制御)", {0, 100}, 0, {},
         {0.25, 0.1, 0.25, 0.9}},
        {"0,1,直線移動,0|9|8", L"直線移動", {0, 100}, 0, {}, {}},
        {"0.004,0.005,直線移動,0", L"直線移動", {0, 1}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EffectItemNumber item(owner, L"X", 0.0, -1000.0, 1000.0, 0.01);
        // Old state that the text must replace; even a plain "5" has to clear both.
        item.timeCurve = {1.0, 2.0, 3.0, 4.0};
        item.moveFlags = 2;
        item.fromString(c.text);
        EXPECT_EQ(item.movement, mode(c.movement));
        EXPECT_EQ(item.points, c.points);
        EXPECT_EQ(item.moveFlags, c.flags);
        EXPECT_EQ(item.timeCurve, c.curve);
        if (item.movement != MovementLookup::getNoMove()) {
            EXPECT_EQ(item.movementParams, c.params);
        }
        // What is written reads back to the same value.
        EffectItemNumber again(owner, L"X", 0.0, -1000.0, 1000.0, 0.01);
        again.fromString(item.toString());
        EXPECT_TRUE(again.equals(item)) << item.toString();
    }
}

TEST_F(EffectItemNumberTest, BadTrackTextLeavesTheItem)
{
    // A lone field is read as a number. Two fields are too few, since a movement needs at least
    // one value, its name and the flags.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1,直線移動", "invalid effect parameter.\n\n[Place]\nEffect::EffectItemNumber::fromString()"},
        {",直線移動", "invalid effect parameter.\n\n[Place]\nEffect::EffectItemNumber::fromString()"},
        {"0,1,無い移動,0", "not found movement.\n\n[Place]\nEffect::EffectService::findMovement()"},
        {"abc", "invalid stod argument"},
        {"", "invalid stod argument"},
        {"1e999", "stod argument out of range"},
        {"0,x,直線移動,0", "invalid stod argument"},
        {"0,1,直線移動,z", "invalid stoi argument"},
        {"0,1,直線移動,9999999999", "stoi argument out of range"},
        {"0,1,ランダム移動,4|a", "invalid stod argument"},
        {"0,1,直線移動(時間制御),0|0.5,,1", "invalid stod argument"},
    };
    for (const auto& c : cases) {
        EffectItemNumber item(owner, L"X", 0.0, -1000.0, 1000.0, 0.01);
        item.fromString("1,2,3,直線移動,1");
        // Parsing has to finish before the item is touched: "0,1,直線移動,z" fails only at the flags,
        // after two good values, and the item must still hold its old text.
        const std::string before = item.toString();
        EXPECT_EQ(messageOf([&] { item.fromString(c.text); }), c.error) << c.text;
        EXPECT_EQ(item.toString(), before) << c.text;
    }
}

TEST_F(EffectItemNumberTest, OtherStepsReadBackExactly)
{
    // For such steps a written decimal may be only near the stored value, so it must round back to
    // it. The 81 points from -40 to 40 cover both signs and zero.
    for (const double step : {0.5, 0.25, 1.0 / 3.0, 0.2, 1.0 / 7.0, 1.0 / 30.0}) {
        EffectItemNumber item(owner, L"X", 0.0, -100.0, 100.0, step);
        item.movement = mode(L"直線移動");
        item.points.clear();
        for (std::int32_t v = -40; v <= 40; ++v) {
            item.points.push_back(v);
        }
        EffectItemNumber again(owner, L"X", 0.0, -100.0, 100.0, step);
        again.fromString(item.toString());
        EXPECT_EQ(again.points, item.points) << "step " << step << ": " << item.toString();
    }
    EffectItemNumber halves(owner, L"X", 0.0, -100.0, 100.0, 0.5);
    halves.points = {3};
    EXPECT_EQ(halves.toString(), "1.5");
    halves.points = {-1};
    EXPECT_EQ(halves.toString(), "-0.5");
    halves.points = {4};
    EXPECT_EQ(halves.toString(), "2");
    // 1 at scale 3 is a third, yet one digit is enough: 0.3 times 3 is 0.9, which rounds back to
    // 1.
    EffectItemNumber thirds(owner, L"X", 0.0, -100.0, 100.0, 1.0 / 3.0);
    thirds.points = {1};
    EXPECT_EQ(thirds.toString(), "0.3");
    // Powers of ten keep their fixed decimals.
    EffectItemNumber tenths(owner, L"X", 0.0, -100.0, 100.0, 0.1);
    tenths.points = {20};
    EXPECT_EQ(tenths.toString(), "2.0");
}

TEST_F(EffectItemNumberTest, TrackTextIgnoresACommaLocale)
{
    // Copied into a string because a later setlocale call may overwrite what the returned pointer
    // shows.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locales-all is needed";
    EffectItemNumber item(owner, L"X", 0.0, -1000.0, 1000.0, 0.01);
    // The German decimal sign is a comma, which separates fields here, so number conversion must
    // not follow the locale.
    item.fromString("-0.05,1.5,ランダム移動,4|7.5");
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{-5, 150}));
    EXPECT_EQ(item.movementParams, std::vector<double>{7.5});
    EXPECT_EQ(item.toString(), "-0.05,1.50,ランダム移動,4|7.5");
    EffectItemNumber halves(owner, L"X", 0.0, -100.0, 100.0, 0.5);
    halves.fromString("1.5");
    EXPECT_EQ(halves.toString(), "1.5");
    std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(EffectItemNumberTest, PointCountFollowsTheMovement)
{
    EffectItemNumber item(owner, L"X", 0.0, -1000.0, 1000.0, 1.0);
    item.movement = mode(L"直線移動");
    item.points = {1, 2, 3, 4};
    // Shrinking keeps the first and the last point, and growing repeats the last. The result is
    // the count really set: 9 is asked for below, but ignored middle points allow 2 and no
    // movement allows 1.
    EXPECT_EQ(item.setValueCount(2), 2);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(item.setValueCount(4), 4);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{1, 4, 4, 4}));
    item.moveFlags = EffectItemNumber::ignoreMiddlePoints;
    EXPECT_EQ(item.setValueCount(9), 2);
    item.moveFlags = 0;
    item.movement = MovementLookup::getNoMove();
    EXPECT_EQ(item.setValueCount(9), 1);
    // The last value stays as the last point.
    EXPECT_EQ(item.points, std::vector<std::int32_t>{4});

    // initMovement leaves the single point; three sections then need four, one at each section
    // start and one at the end.
    item.initMovement(mode(L"直線移動"));
    EXPECT_EQ(item.points.size(), 1u);
    item.setSectionCount(3);
    EXPECT_EQ(item.points.size(), 4u);
}

TEST_F(EffectItemNumberTest, MovementsAreSetOnLinkedGroups)
{
    EffectItemNumber x(owner, L"X", 0.0, -1000.0, 1000.0, 1.0);
    EffectItemNumber y(owner, L"Y", 0.0, -1000.0, 1000.0, 1.0);
    EffectItemNumber z(owner, L"Z", 0.0, -1000.0, 1000.0, 1.0);
    Effect::EffectItemNumberGroup group(owner, L"Group", {&x, &y, &z});
    Edit::Object object(0, 0, 90);
    object.frame.sectionOffsets = {30, 60};

    // Set on x alone, the movement reaches y and z because the group is linked. The two offsets
    // make three sections, hence four points each.
    x.setMovement(mode(L"補間移動"), object);
    for (EffectItemNumber* item : {&x, &y, &z}) {
        EXPECT_EQ(item->movement, mode(L"補間移動"));
        EXPECT_EQ(item->points.size(), 4u);
        item->applyMovementDefaults(object);
        EXPECT_EQ(item->moveFlags, EffectItemNumber::accelerate | EffectItemNumber::decelerate);
    }
    // Partners are counted forward from the item and wrap around: one step after z is x.
    EXPECT_EQ(&x.getGroupPartner(1), &y);
    EXPECT_EQ(&x.getGroupPartner(2), &z);
    EXPECT_EQ(&z.getGroupPartner(1), &x);

    // z no longer has the same flags as x, so x gets itself back instead of a partner. An unlinked
    // group gives the same answer.
    z.moveFlags = 0;
    EXPECT_EQ(&x.getGroupPartner(2), &x);
    group.linked = false;
    EXPECT_EQ(&x.getGroupPartner(1), &x);
    y.setMovement(mode(L"ランダム移動"), object);
    EXPECT_EQ(x.movement, mode(L"補間移動"));
    // The point count follows the object at first. It shrinks to two when the defaults bring in
    // ignoreMiddlePoints.
    EXPECT_EQ(y.points.size(), 4u);
    y.applyMovementDefaults(object);
    EXPECT_EQ(y.moveFlags, EffectItemNumber::ignoreMiddlePoints);
    EXPECT_EQ(y.points.size(), 2u);
    EXPECT_EQ(y.movementParams, std::vector<double>{15.0});

    // readMovementParams answers with the mode's default and leaves the item alone;
    // getMovementParams also stores it.
    y.movementParams.clear();
    EXPECT_EQ(y.readMovementParams(), std::vector<double>{15.0});
    EXPECT_TRUE(y.movementParams.empty());
    EXPECT_EQ(y.getMovementParams(), std::vector<double>{15.0});
    EXPECT_EQ(y.movementParams, std::vector<double>{15.0});
}

TEST_F(EffectItemNumberTest, SectionReferencesPickPoints)
{
    Edit::Object object(0, 0, 90);
    object.frame.sectionOffsets = {30, 60};
    EffectItemNumber item(owner, L"X", 0.0, -1000.0, 1000.0, 1.0);
    item.movement = mode(L"直線移動");
    item.points = {0, 0, 0, 0};
    // Indexes past the last section mean the end point: 3 writes 4 there, then 7 overwrites it
    // with 8.
    for (const std::int32_t section : {0, 1, 2, 3, 7}) {
        item.setValueAtSection(object, section, section + 1.0);
    }
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{1, 2, 3, 8}));
    item.setValueAtSection(object, EffectItemNumber::allSectionsIndex, 5.0);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{5, 5, 5, 5}));
    EXPECT_TRUE(item.addValueAtSection(object, 2, 1.0));
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{5, 5, 6, 5}));
    EXPECT_TRUE(item.addValueAtSection(object, EffectItemNumber::allSectionsIndex, 1.0));
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{6, 6, 7, 6}));

    // Two points over three sections: inner sections have no point of their own.
    item.points = {0, 0};
    // Section 1 is ignored rather than moved to a neighbouring point. Index 3, the end of the
    // third section, is the second point.
    item.setValueAtSection(object, 1, 4.0);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{0, 0}));
    item.setValueAtSectionIndex(object.frame.sectionOffsets, 3, 4.0);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{0, 4}));
    EXPECT_EQ(item.sectionPoint({}, 1), 1);

    // The speed movement edits only its start value, the jump movement all but the end.
    item.movement = mode(L"移動量指定");
    item.points = {0, 0};
    // All sections means all the points that the movement lets one edit: here only the first, and
    // for 瞬間移動 below all but the last, where a write to section 3 does nothing either.
    item.setValueAtSection(object, EffectItemNumber::allSectionsIndex, 2.0);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{2, 0}));
    EXPECT_FALSE(item.addValueToAll(0.0));
    item.movement = mode(L"瞬間移動");
    item.points = {0, 0, 0, 0};
    item.setValueAtSection(object, EffectItemNumber::allSectionsIndex, 2.0);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{2, 2, 2, 0}));
    item.setValueAtSection(object, 3, 9.0);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{2, 2, 2, 0}));
}

TEST_F(EffectItemNumberTest, SectionEditsMoveThePoints)
{
    EffectItemNumber item(owner, L"X", 1.0, -1000.0, 1000.0, 0.1);
    item.movement = mode(L"直線移動");
    item.points = {0, 100, 200};
    Effect::SectionValueMap none;
    // The map has no entry for the item, so the new point takes the default: 1.0 at step 0.1 is
    // 10, placed right after point 0.
    item.insertSection(0, none);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{0, 10, 100, 200}));
    // An entry holds a value and the section it belongs to. Here 2 overrules the argument 0, so 25
    // goes in after point 2.
    Effect::SectionValueMap cut{{&item, {2.5, 2}}};
    item.insertSection(0, cut);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{0, 10, 100, 25, 200}));
    Effect::SectionValueMap anywhere{{&item, {-1.0, -1}}};
    // Section -1 leaves the place to the argument, and 9 is past the end, so -10 goes in just
    // before the last point.
    item.insertSection(9, anywhere);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{0, 10, 100, 25, -10, 200}));
    item.removeSection(1);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{0, 100, 25, -10, 200}));
    item.removeSection(-4);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{100, 25, -10, 200}));
    item.updateSection(1, cut, 3);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{100, 25, -10, 200}));
    // Without an entry, point 2 is set to the default, 10.
    item.updateSection(2, none, 3);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{100, 25, 10, 200}));

    // Fixed point counts and ignored middle points keep their points.
    item.moveFlags = EffectItemNumber::ignoreMiddlePoints;
    item.insertSection(0, cut);
    item.removeSection(1);
    item.updateSection(1, cut, -1);
    EXPECT_EQ(item.points, (std::vector<std::int32_t>{100, 25, 10, 200}));
    item.moveFlags = 0;
    item.movement = MovementLookup::getNoMove();
    item.points = {7};
    item.insertSection(0, cut);
    item.removeSection(0);
    EXPECT_EQ(item.points, std::vector<std::int32_t>{7});

    // The speed item copies the point of the section it was cut from.
    EffectItemNumber speed(owner, L"再生速度", 100.0, -2000.0, 2000.0, 0.1, Effect::EffectItemType::SpeedNumber);
    speed.movement = MovementLookup::getNoMove();
    speed.updateSection(0, cut, 0);
    EXPECT_EQ(speed.points, std::vector<std::int32_t>{1000});
}

TEST_F(EffectItemNumberTest, TimeCurveMapsProgress)
{
    EffectItemNumber item(owner, L"X", 0.0, -1000.0, 1000.0, 1.0);
    item.movement = mode(L"直線移動(時間制御)");
    // Four numbers are two handles: the first is added to the start (0, 0), the second taken off
    // the end (1, 1). With thirds the control points are (1/3, 1/3) and (2/3, 2/3), which give a
    // straight line.
    item.timeCurve = {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
    for (const double x : {0.0, 0.1, 0.5, 0.77, 1.0}) {
        EXPECT_NEAR(item.applyTimeCurve(x), x, 1e-9);
    }
    // Ease in and out, symmetric about the middle.
    item.timeCurve = {0.5, 0.0, 0.5, 0.0};
    EXPECT_NEAR(item.applyTimeCurve(0.5), 0.5, 1e-9);
    EXPECT_LT(item.applyTimeCurve(0.2), 0.2);
    EXPECT_NEAR(item.applyTimeCurve(0.2) + item.applyTimeCurve(0.8), 1.0, 1e-6);

    // Anchors (x, y, hx, hy): flat handles through (0.5, 0.8).
    item.timeCurve = {0.0, 0.0, 0.0, 0.0, 0.5, 0.8, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0};
    EXPECT_NEAR(item.applyTimeCurve(0.5), 0.8, 1e-9);
    EXPECT_NEAR(item.applyTimeCurve(0.25), 0.4, 1e-6);
    EXPECT_NEAR(item.applyTimeCurve(0.75), 0.9, 1e-6);
    EXPECT_EQ(item.applyTimeCurve(1.5), 1.0);

    // Three numbers form neither two handles nor whole anchors, so the progress passes through as
    // it is. The same happens below when the movement has no time control.
    item.timeCurve = {0.5, 0.0, 0.5};
    EXPECT_EQ(item.applyTimeCurve(0.3), 0.3);
    item.timeCurve = {0.5, 0.0, 0.5, 0.0};
    item.movement = mode(L"直線移動");
    EXPECT_EQ(item.applyTimeCurve(0.3), 0.3);
}

TEST_F(EffectItemNumberTest, SnapshotsAndEquality)
{
    EffectItemNumber x(owner, L"X", 0.0, -1000.0, 1000.0, 1.0);
    EffectItemNumber y(owner, L"Y", 0.0, -1000.0, 1000.0, 1.0);
    Effect::EffectItemNumberGroup group(owner, L"Group", {&x, &y});
    x.fromString("1,2,直線移動(時間制御),1|0.1,0.2,0.3,0.4");
    x.unitText = L"px";
    const std::size_t before = owner.size();
    const std::unique_ptr<Effect::EffectItem> snapshot = x.clone();
    EXPECT_EQ(owner.size(), before);
    const auto& copy = Effect::EffectItem::to<EffectItemNumber>(*snapshot);
    // The clone keeps the group and the unit text, while assign below copies the value and leaves
    // those two as other had them.
    EXPECT_EQ(copy.group, &group);
    EXPECT_EQ(copy.unitText, L"px");
    EXPECT_TRUE(copy.equals(x));

    EffectItemNumber other(owner, L"X", 0.0, -1000.0, 1000.0, 1.0);
    other.assign(copy);
    EXPECT_TRUE(other.equals(x));
    EXPECT_EQ(other.group, nullptr);
    EXPECT_EQ(other.unitText, L"");
    // NaN is unequal to itself, so two items with NaN at the same place in their curves do not
    // compare equal.
    other.timeCurve[1] = std::numeric_limits<double>::quiet_NaN();
    x.timeCurve[1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(other.equals(x));
    other.assign(x);
    other.moveFlags = 0;
    EXPECT_FALSE(other.equals(x));

    // With no points left there is no index to clamp to, so even 0 raises.
    other.points.clear();
    EXPECT_EQ(messageOf([&] { other.clampValueIndex(0); }),
              "item value index out of range.\n\n[Place]\nEffect::EffectItemNumber::clampValueIndex()");
}

}  // namespace

}  // namespace effect_item_number_test
