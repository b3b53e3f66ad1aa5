/*
 * Checks how a frame and a position inside an object turn into a section index, the time and
 * length within that section, and the progress over the whole object, one table row per situation.
 */
#include "render/SectionTime.h"

#include "project/Object.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SectionTimeTest, FollowsTheSectionsOfAnObject)
{
    // The frame picks the section and the fractional position gives the times: with offsets 100
    // and 200 in 0..300, frame 250 at 250.5 is in section 2, at 250.5 - 200 = 50.5 of 100. A
    // length is at least 1, as for 10..10, and a position before the start gives negative values
    // instead of being clamped.
    const struct {
        std::int32_t start, end;
        std::vector<std::int32_t> offsets;
        std::int32_t frame;
        double position;
        std::int32_t index, count;
        double time;
        std::int32_t length;
        double progress;
    } cases[] = {
        {100, 199, {}, 150, 150.0, 0, 1, 50.0, 99, 50.0 / 99.0},
        {100, 199, {}, 199, 199.0, 0, 1, 99.0, 99, 1.0},
        {10, 10, {}, 10, 10.0, 0, 1, 0.0, 1, 0.0},
        {0, 300, {100, 200}, 50, 50.0, 0, 3, 50.0, 100, 50.0 / 300.0},
        {0, 300, {100, 200}, 100, 100.0, 1, 3, 0.0, 100, 100.0 / 300.0},
        {0, 300, {100, 200}, 250, 250.5, 2, 3, 50.5, 100, 250.5 / 300.0},
        {10, 20, {1}, 10, 10.0, 0, 2, 0.0, 1, 0.0},
        {10, 20, {1}, 11, 11.25, 1, 2, 0.25, 9, 1.25 / 10.0},
        {10, 40, {30}, 40, 40.0, 1, 2, 0.0, 1, 1.0},
        {10, 20, {}, 5, 5.0, 0, 1, -5.0, 10, -0.5},
    };
    for (const auto& c : cases) {
        Edit::Object object(0, c.start, c.end);
        object.frame.sectionOffsets = c.offsets;
        Render::SectionTime record;
        Render::SectionTime::update(record, object, c.frame, c.position);
        SCOPED_TRACE(::testing::Message() << c.start << ".." << c.end << " at " << c.position);
        EXPECT_EQ(record.index, c.index);
        EXPECT_EQ(record.count, c.count);
        EXPECT_DOUBLE_EQ(record.time, c.time);
        EXPECT_EQ(record.length, c.length);
        EXPECT_DOUBLE_EQ(record.progress, c.progress);
    }
}

}  // namespace
