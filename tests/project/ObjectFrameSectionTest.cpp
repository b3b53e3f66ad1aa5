#include "project/ObjectFrameSection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "effect/item/EffectItemNumber.h"
#include "effect/movement/MovementMath.h"
#include "project/Object.h"
#include "render/SectionTime.h"

namespace {

constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();

// The cases on which the section rules of renders, movements, items and edits
// once disagreed (32- or 64-bit arithmetic, a lower bound of 0 or 1, a wrap
// past the 32-bit range). Every reader now answers from one owner; each row
// asks all of them.
TEST(ObjectFrameSectionTest, EveryReaderAgreesWhereTheOldRulesDiffered)
{
    constexpr std::int32_t fallback = -7;
    const struct {
        const char* name;
        std::int32_t start, end;
        std::vector<std::int32_t> offsets;
        std::int32_t section;
        std::int32_t frame;
        // What the owner answers for the section.
        std::int64_t sectionStart, span;
        std::int32_t length;
        // What a movement reads for a neighbouring section.
        std::int32_t movementLength;
        // The section time at the frame, and the whole object as one section.
        std::int32_t index;
        double time;
        std::int32_t wholeLength;
        double progress;
    } cases[] = {
        {"plain middle section", 0, 300, {100, 200}, 1, 150, 100, 100, 100, 100, 1, 50.0, 300, 0.5},
        {"one-frame object", 5, 5, {}, 0, 5, 5, 0, 1, 1, 0, 0.0, 1, 0.0},
        {"empty last section", 0, 10, {10}, 1, 10, 10, 0, 1, 1, 1, 0.0, 10, 1.0},
        {"reversed range", 10, 5, {}, 0, 12, 10, -5, 1, 1, 0, 2.0, 1, 2.0},
        {"one-frame first section", 10, 20, {1}, 0, 10, 10, 1, 1, 1, 0, 0.0, 10, 0.0},
        {"whole 32-bit range", lowest, highest, {}, 0, highest, lowest, 4294967295, highest, highest, 0,
         4294967295.0, highest, 1.0},
        {"last section past 32 bits", lowest, highest, {1}, 1, lowest + 1, std::int64_t(lowest) + 1, 4294967294,
         highest, highest, 1, 0.0, highest, 1.0 / 4294967295.0},
        {"section below the first", 0, 300, {100, 200}, -1, 50, 0, 100, 100, fallback, 0, 50.0, 300, 50.0 / 300.0},
        {"section past the last", 0, 300, {100, 250}, 5, 260, 250, 50, 50, fallback, 2, 10.0, 300, 260.0 / 300.0},
    };
    std::vector<Effect::EffectItem*> owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edit::Object object(0, c.start, c.end);
        object.frame.sectionOffsets = c.offsets;
        const Edit::ObjectFrameSection& frame = object.frame;

        EXPECT_EQ(frame.getSectionStart(c.section), c.sectionStart);
        EXPECT_EQ(frame.getSectionSpan(c.section), c.span);
        EXPECT_EQ(frame.getSectionLength(c.section), c.length);
        EXPECT_EQ(Effect::MovementMath::sectionLength(&object, c.section, fallback), c.movementLength);

        Render::SectionTime record;
        record.length = 0;
        Render::SectionTime::update(record, object, c.frame, c.frame);
        EXPECT_EQ(record.index, c.index);
        EXPECT_EQ(record.count, std::int32_t(c.offsets.size()) + 1);
        EXPECT_DOUBLE_EQ(record.time, c.time);
        EXPECT_EQ(record.length, frame.getSectionLength(c.index));
        EXPECT_GE(record.length, 1);
        EXPECT_DOUBLE_EQ(record.progress, c.progress);

        // A track reads the same record, or the whole object while it ignores the middle points.
        Effect::EffectItemNumber item(owner, L"X", 0.0, -1000.0, 1000.0, 1.0);
        const Render::SectionTime own = item.getSectionTime(object, c.frame);
        EXPECT_EQ(own.index, record.index);
        EXPECT_EQ(own.length, record.length);
        EXPECT_DOUBLE_EQ(own.time, record.time);
        item.moveFlags = Effect::EffectItemNumber::ignoreMiddlePoints;
        const Render::SectionTime whole = item.getSectionTime(object, c.frame);
        EXPECT_EQ(whole.index, 0);
        EXPECT_EQ(whole.count, 1);
        EXPECT_DOUBLE_EQ(whole.time, double(c.frame) - c.start);
        EXPECT_EQ(whole.length, c.wholeLength);
        EXPECT_DOUBLE_EQ(whole.progress, c.progress);
        EXPECT_EQ(frame.getWholeTime(c.frame).length, c.wholeLength);
    }
}

}  // namespace
