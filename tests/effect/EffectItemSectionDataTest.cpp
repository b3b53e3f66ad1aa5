/*
 * Pins down how four kinds of effect item behave when read from text, written back, resized or
 * copied: on/off flags per section, raw bytes, a colour space with its range, and a group of
 * linked numbers. The table tests build a new owner list and item for each case, so one case can't
 * influence the next. The colour test first sets a name list on the class itself, and its numbers
 * are positions in that list. The group tests share a small effect that wires three numbers to one
 * group.
 */
#include "effect/item/EffectItemCheckSection.h"
#include "effect/item/EffectItemData.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemYUV.h"

#include "core/LogCapture.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/MovementLookup.h"
#include "effect/YuvEntryList.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One edit on a section list: before goes in through fromString, edit changes the item, and
// toString must then give after.
struct CheckCase {
    const char* what;
    std::string before;
    std::function<void(Effect::EffectItemCheckSection&)> edit;
    std::string after;
};

TEST(EffectItemCheckSectionTest, FollowsSectionEdits)
{
    // The insert lambdas hold this map by reference, so it has to be declared ahead of the table.
    // Being empty, it supplies no state for the new section, and the item copies a neighbour:
    // inserting at 0 into "1,0" repeats the 1 and gives "1,1,0".
    const Effect::SectionValueMap none;
    // Positions outside the list are pulled to the nearest end: insert at -3 acts as 0, insert at
    // 9 appends after two entries, and remove at 7 drops the last of three. A number counts as on
    // when it differs from 0, which is also true of NaN, so "0.0,-0.5,nan, 2" becomes "0,1,1,1".
    const std::vector<CheckCase> cases = {
        {"more sections take the last state", "1,0,1", [](auto& i) { i.setSectionCount(5); }, "1,0,1,1,1"},
        {"fewer sections", "1,0,1", [](auto& i) { i.setSectionCount(1); }, "1"},
        {"no sections", "1,0", [](auto& i) { i.setSectionCount(0); }, ""},
        {"insert at 0 copies the first entry", "1,0", [&](auto& i) { i.insertSection(0, none); }, "1,1,0"},
        {"insert beyond the end copies the last", "1,0", [&](auto& i) { i.insertSection(9, none); }, "1,0,0"},
        {"insert below 0 copies the first", "0,1", [&](auto& i) { i.insertSection(-3, none); }, "0,0,1"},
        {"remove 7 removes the last", "1,0,1", [](auto& i) { i.removeSection(7); }, "1,0"},
        {"remove 1", "1,0,1", [](auto& i) { i.removeSection(1); }, "1,1"},
        {"numbers: 0 is off, others and NaN on", "0", [](auto& i) { i.fromString("0.0,-0.5,nan, 2"); }, "0,1,1,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Effect::EffectItem*> owner;
        Effect::EffectItemCheckSection item(owner, L"区間", false);
        item.fromString(c.before);
        c.edit(item);
        EXPECT_EQ(item.toString(), c.after);
    }
}

TEST(EffectItemCheckSectionTest, BadSecondFieldKeepsWhatWasRead)
{
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemCheckSection item(owner, L"区間", false);
    item.fromString("0,1,0");
    try {
        item.fromString("1,x");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "invalid stod argument");
    }
    // The list already has the new length of two when the second field fails. The first entry
    // holds the 1 just read, the second keeps its earlier 1, and the old third entry is gone.
    EXPECT_EQ(item.toString(), "1,1");
    EXPECT_THROW(item.fromString(""), std::invalid_argument);
    // Empty text counts as one unreadable field, so the list shrinks to a single entry that keeps
    // its earlier 1.
    EXPECT_EQ(item.toString(), "1");
}

TEST(EffectItemDataTest, HexText)
{
    const struct {
        const char* what;
        std::string text;
        std::string written;
        // True where a pair can't be read at all. A wrong text length is ignored without a log
        // line.
        bool warns;
    } cases[] = {
        {"mixed case", "0aFF", "0aff", false},
        {"three characters change nothing", "0aF", "1234", false},
        {"five characters change nothing", "0aFF0", "1234", false},
        {"a second character that is no digit", "a 01", "0a01", false},
        {"a first pair starting beyond f", "g0ff", "1234", true},
        {"a bad second pair keeps the first byte read", "ffx0", "ff34", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Nonzero and different starting bytes make it visible which of them a failed read left
        // alone.
        const std::uint8_t initial[2] = {0x12, 0x34};
        std::vector<Effect::EffectItem*> owner;
        Effect::EffectItemData item(owner, L"データ", 2, initial);
        LogCapture log;
        item.fromString(c.text);
        EXPECT_EQ(item.toString(), c.written);
        EXPECT_EQ(item.bytes.size(), 2u);
        if (c.warns) {
            // Has to be an ASSERT: the lines below index the first log entry, which must exist.
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].type, &System::Log::WARN);
            EXPECT_EQ(log.lines[0].source, "Effect::EffectItemData::fromString");
            EXPECT_EQ(log.lines[0].message, "invalid hex format");
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

TEST(EffectItemDataTest, SizesUpTo1024)
{
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemData largest(owner, L"データ", 1024, nullptr);
    // Without initial bytes the item starts zeroed, and 1024 bytes print as 2048 hex digits.
    EXPECT_EQ(largest.toString(), std::string(2048, '0'));
    try {
        Effect::EffectItemData tooLarge(owner, L"データ", 1025, nullptr);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("invalid data size"));
        EXPECT_THAT(e.what(), testing::HasSubstr("Effect::EffectItemData::EffectItemData"));
    }
    // The refused item left nothing in its owner's list.
    EXPECT_EQ(owner.size(), 1u);
    // A copy takes the other item's size.
    Effect::EffectItemData small(owner, L"小", 1, nullptr);
    small.assign(largest);
    EXPECT_EQ(small.bytes.size(), 1024u);
    EXPECT_TRUE(small.equals(largest));
}

TEST(EffectItemYUVTest, TextForms)
{
    // Positions count from 1, so BT.709 is 2, and 0 stands for automatic. The names belong to the
    // class and stay set after this test.
    Effect::YuvEntryList::setNames({L"BT.601", L"BT.709", L"BT.2020"});
    const struct {
        const char* what;
        std::int32_t space;
        std::int32_t range;
        std::string written;
        std::int32_t readSpace;
        std::int32_t readRange;
    } writes[] = {
        {"both automatic", 0, 0, "", 0, 0},
        {"range only", 0, 3, ",3", 0, 3},
        {"entry", 2, 0, "BT.709", 2, 0},
        {"entry and range", 3, 1, "BT.2020,1", 3, 1},
        {"space beyond the list", 4, 0, "自動", 0, 0},
        {"negative space", -1, 2, "自動,2", 0, 2},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.what);
        std::vector<Effect::EffectItem*> owner;
        Effect::EffectItemYUV item(owner, L"YUV");
        item.colorSpace = c.space;
        item.colorRange = c.range;
        EXPECT_EQ(item.toString(), c.written);
        Effect::EffectItemYUV read(owner, L"YUV");
        // 9 is no expected result, so a field that fromString failed to set would show up, even
        // for the empty text.
        read.colorSpace = 9;
        read.colorRange = 9;
        read.fromString(c.written);
        EXPECT_EQ(read.colorSpace, c.readSpace);
        EXPECT_EQ(read.colorRange, c.readRange);
    }
    const struct {
        std::string text;
        std::int32_t space;
        std::int32_t range;
    } reads[] = {{"BT.709,x", 2, 0}, {"unknown,5", 0, 5}, {"BT.601,2,7", 1, 2}, {",", 0, 0}};
    for (const auto& c : reads) {
        SCOPED_TRACE(c.text);
        std::vector<Effect::EffectItem*> owner;
        Effect::EffectItemYUV item(owner, L"YUV");
        item.fromString(c.text);
        EXPECT_EQ(item.colorSpace, c.space);
        EXPECT_EQ(item.colorRange, c.range);
    }
}

// Member order matters here. The numbers register in items while being constructed, and the group
// takes their addresses, so items must come first and group last.
class GroupEffect {
public:
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber x{items, L"座標::X", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemNumber y{items, L"座標::Y", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemNumber z{items, L"座標::Z", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemNumberGroup group{items, L"Group", {&x, &y, &z}};
};

TEST(EffectItemNumberGroupTest, LinkedThenUnlinked)
{
    Effect::LinearMove linear;
    Edit::Object object(0, 0, 99);
    // One offset splits frames 0 to 99 into two sections with three points, which is why three
    // values are expected per member below.
    object.frame.sectionOffsets = {50};
    GroupEffect effect;
    // The label of a member is the part of its name after "::", so "座標::X" shows as X.
    EXPECT_EQ(effect.group.getMemberLabels(L"基本効果"), L"[X,Y,Z]");
    EXPECT_EQ(effect.group.toString(), "1");

    // Set on one member, yet the linked group passes the movement on to the other two.
    effect.y.setMovement(&linear, object);
    for (const Effect::EffectItemNumber* member : {&effect.x, &effect.y, &effect.z}) {
        EXPECT_EQ(member->movement, &linear);
        EXPECT_EQ(member->points.size(), 3u);
    }

    effect.group.fromString("0");
    EXPECT_FALSE(effect.group.linked);
    EXPECT_EQ(effect.group.toString(), "0");
    // Once unlinked, the same kind of call changes z alone, and the others keep the linear
    // movement.
    effect.z.setMovement(Effect::MovementLookup::getNoMove(), object);
    EXPECT_EQ(effect.z.movement, Effect::MovementLookup::getNoMove());
    EXPECT_EQ(effect.x.movement, &linear);
    EXPECT_EQ(effect.y.movement, &linear);

    // The snapshot carries the linked flag: flipping it breaks equality, and assign brings false
    // back.
    auto snapshot = effect.group.clone();
    effect.group.linked = true;
    EXPECT_FALSE(snapshot->equals(effect.group));
    effect.group.assign(*snapshot);
    EXPECT_FALSE(effect.group.linked);
}

TEST(EffectItemNumberGroupTest, EditableAtPoints)
{
    // One section point at offset 50: points 0, 1 and the end point 2.
    auto object = std::make_shared<Edit::Object>(0, 0, 99);
    object->frame.sectionOffsets = {50};
    const struct {
        const char* what;
        std::int32_t frame;
        std::int32_t section;
        double time;
        std::size_t points;
        bool editable;
    } cases[] = {
        {"first point", 0, 0, 0.0, 3, true},
        {"end frame", 99, 1, 49.0, 2, true},
        {"middle point, one value per point", 50, 1, 0.0, 3, true},
        {"middle point, two values", 50, 1, 0.0, 2, false},
        {"middle point, a single value", 50, 1, 0.0, 1, true},
        {"between points, a single value", 20, 0, 20.0, 1, true},
        {"between points, moving", 20, 0, 20.0, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GroupEffect effect;
        // Just y gets the case's number of values, so one member is enough to make the whole group
        // refuse.
        effect.y.points.assign(c.points, 0);
        Render::RenderVideoTargetObject context;
        context.object = object;
        context.frame = c.frame;
        context.sectionTime.index = c.section;
        // Time counts from the start of the section, not of the object: frame 99 in the section
        // starting at 50 is 49.0. Frame, section and time are set by hand and must agree.
        context.sectionTime.time = c.time;
        EXPECT_EQ(effect.group.isEditableAt(context), c.editable);
    }
}

}  // namespace
