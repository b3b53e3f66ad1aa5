/*
 * Checks obj.setanchor by what it returns to the script and by the handles and lines it leaves in
 * an anchor list. The fixture makes the object the focused one and puts the list into the render
 * context, since without either of them nothing is collected. Tests run a script text and count
 * the list's items by kind: 7 and 8 are handles, 8 being the small ones, and 11 is one line
 * segment. Items pile up from run to run, so loops clear the list before each case.
 */
#include "script/ScriptAnchorFunctions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptFunctionRun.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/LinearMove.h"
#include "media/MediaTestSupport.h"
#include "render/AnchorItemParam.h"
#include "render/AnchorList.h"

namespace {

// Stands in as the object's input, so that the filter under test sits behind an input and an
// output.
class PlainInput : public Effect::EffectBase {
public:
    PlainInput() : EffectBase(L"入力", Effect::EffectKind::Input, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainInput>(); }
};

class PlainOutput : public Effect::EffectBase {
public:
    PlainOutput() : EffectBase(L"描画", Effect::EffectKind::Output, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainOutput>(); }
    // Passes on the render's own view unchanged, so the output adds no placement of its own.
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override
    {
        return context.view;
    }
};

// The focused object's preview render, collecting handles.
class ScriptAnchorFunctionsTest : public ScriptFunctionRun {
protected:
    void SetUp() override
    {
        object->effects.list = {std::make_shared<PlainInput>(), std::make_shared<PlainOutput>(), filter};
        scene.view.focusObject = object;
        context.anchors = &anchors;
    }

    int count(std::int32_t kind) const
    {
        int result = 0;
        for (const Anchor::AnchorItem& item : anchors.getItems()) {
            result += item.kind == kind ? 1 : 0;
        }
        return result;
    }

    // Gives the filter a script track under the name "track" plus index. The number of values sets
    // how many points the track has along its movement, and setanchor makes one handle for each.
    // The track keeps a plain pointer to the fixture's linear movement.
    void addTrack(int index, int points)
    {
        auto track = std::make_unique<Effect::EffectItemNumber>(filter->items, L"t", 0.0, -100.0, 100.0, 1.0);
        track->movement = &linear;
        track->setValueCount(points);
        filter->scriptItems["track" + std::to_string(index)] = std::move(track);
    }

    Anchor::AnchorList anchors;
    Effect::LinearMove linear;
    // The style colours of the in and out lines.
    MediaTest::Settings settings;
};

TEST_F(ScriptAnchorFunctionsTest, LinesBetweenThePoints)
{
    // Six x,y pairs that form a grid of three columns and two rows.
    const char* const twelve = "{0,0, 1,0, 2,0, 0,1, 1,1, 2,1}";
    // A mesh of 3 by 2 has 2 segments in each of 2 rows and 3 between the rows, 7 in all; 2 by 3
    // gives 3 + 4. Five points can't fill a grid of six, so there are no lines. Six points make 5
    // segments as an open line and 6 as a loop. Options work in order: 'inout' after 'mesh' splits
    // the grid, before it the mesh yields nothing.
    const struct {
        std::string script;
        int segments;
    } cases[] = {
        {std::string("result = obj.setanchor(") + twelve + ", 6, 'mesh', 3, 2)", 7},
        {std::string("result = obj.setanchor(") + twelve + ", 6, 'mesh', 2, 3)", 7},
        {std::string("result = obj.setanchor(") + twelve + ", 5, 'mesh', 3, 2)", 0},
        {std::string("result = obj.setanchor(") + twelve + ", 6, 'mesh', 3, 2, 'inout')", 2 + 2},  // each half is one row of three
        {std::string("result = obj.setanchor(") + twelve + ", 6, 'inout', 'mesh', 3, 2)", 0},
        {std::string("result = obj.setanchor(") + twelve + ", 6, 'line')", 5},
        {std::string("result = obj.setanchor(") + twelve + ", 6, 'loop')", 6},
        {std::string("result = obj.setanchor(") + twelve + ", 6, 'star')", 6},
        {std::string("result = obj.setanchor(") + twelve + ", 6, 'arm')", 6},
        {std::string("result = obj.setanchor(") + twelve + ", 6)", 0},
        // Per group of two halves: 2 and 2 points, the fifth gets none.
        {std::string("result = obj.setanchor(") + twelve + ", 5, 'inout', 'line')", 2},
    };
    for (const auto& c : cases) {
        anchors.clear();
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.error, "") << c.script;
        EXPECT_EQ(count(11), c.segments) << c.script;
        EXPECT_EQ(count(7) + count(8), 0) << "a table gives lines only: " << c.script;
    }
}

TEST_F(ScriptAnchorFunctionsTest, TrackHandles)
{
    addTrack(0, 3);
    addTrack(1, 1);
    addTrack(2, 2);
    // All three calls give three handles although the second track has one point and the third
    // two. Without 'xyz' the handles are two-axis ones.
    const struct {
        const char* script;
        const char* result;
        int handles;
        std::uint32_t flags;
    } cases[] = {
        {"result = obj.setanchor('track', 0, 'xyz')", "3", 3, Anchor::AnchorItemParam::threeAxis},
        {"result = obj.setanchor('track', 0)", "3", 3, Anchor::AnchorItemParam::twoAxis},
        {"result = obj.setanchor('track', 0, 'small', 'color', 0xff0000)", "3", 3, Anchor::AnchorItemParam::twoAxis},
    };
    for (const auto& c : cases) {
        anchors.clear();
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.error, "") << c.script;
        EXPECT_EQ(outcome.result, c.result) << c.script;
        ASSERT_EQ(static_cast<int>(anchors.getItems().size()), c.handles) << c.script;
        for (const Anchor::AnchorItem& item : anchors.getItems()) {
            EXPECT_EQ(item.flags, c.flags | Anchor::AnchorList::pointFlag) << c.script;
            // Has to hold before the next line reads through the pointer.
            ASSERT_TRUE(item.shared) << c.script;
            EXPECT_EQ(item.shared->name, "track");
        }
    }
    // The list is cleared at the start of a case, not at its end, so it still holds the last
    // case's items here.
    EXPECT_EQ(count(8), 3) << "the last call asked for small handles";
}

TEST_F(ScriptAnchorFunctionsTest, ValueListsArePaddedAndInOutSplits)
{
    // Five points need ten numbers. The script's global table has three, so it is filled up with
    // zeros in place: its length becomes 10, pts[3] stays 7 and pts[10] is 0.
    const Outcome outcome = run("pts = {5, 6, 7} result = obj.setanchor('pts', 5, 'inout', {5, 6, 7}) "
                                "result = result .. ',' .. #pts .. ',' .. pts[3] .. ',' .. pts[10]");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.result, "5,10,7,0");
    ASSERT_EQ(anchors.getItems().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const Anchor::AnchorItem& item = anchors.getItems()[i];
        // Five handles split into three of the first half and two of the second, so the odd one
        // goes to the first. The half is added to the axis flag as 1 or 2. Lines split
        // differently: there the fifth point belongs to neither half.
        EXPECT_EQ(item.flags, (Anchor::AnchorItemParam::twoAxis + (i < 3 ? 1u : 2u)) | Anchor::AnchorList::pointFlag)
            << i;
        EXPECT_EQ(item.shared->values.size(), 10u);
        EXPECT_EQ(item.point, static_cast<std::int32_t>(i));
    }
    // The second point takes the third and fourth numbers: the given 7 and a padded 0.
    EXPECT_EQ(anchors.getItems()[1].current.x, 7.0f);
    EXPECT_EQ(anchors.getItems()[1].current.y, 0.0f);
}

TEST_F(ScriptAnchorFunctionsTest, OnlyTheFocusedObjectsPreviewCollects)
{
    addTrack(0, 2);
    addTrack(1, 2);
    // Three conditions are switched off one at a time: the focus, the list and the filter being
    // unlocked. The script still gets its point count of 2 each time, so its result doesn't depend
    // on whether handles are shown. Only with all three in place do two handles and one line
    // appear.
    scene.view.focusObject.reset();
    EXPECT_EQ(run("result = obj.setanchor('track', 0, 'line')").result, "2");
    scene.view.focusObject = object;
    context.anchors = nullptr;
    EXPECT_EQ(run("result = obj.setanchor('track', 0, 'line')").result, "2");
    context.anchors = &anchors;
    filter->lock = true;
    EXPECT_EQ(run("result = obj.setanchor('track', 0, 'line')").result, "2");
    EXPECT_TRUE(anchors.getItems().empty());
    filter->lock = false;
    EXPECT_EQ(run("result = obj.setanchor('track', 0, 'line')").result, "2");
    EXPECT_EQ(count(7), 2);
    EXPECT_EQ(count(11), 1);
    EXPECT_EQ(run("result = obj.setanchor('a,b', 0)").result, "0") << "no listed tracks";
}

}  // namespace
