// Handles on the preview canvas: placement, picking, and drags that reach the effect.
#include "render/AnchorControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/EventService.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace anchor_control_test {

using Anchor::AnchorControl;
using Anchor::AnchorItem;
using Anchor::AnchorItemParam;
using Anchor::FrameRect;
using Platform::Math::Matrix;
using Platform::Math::Vector4;

// Hears every event of its handles and moves its X item by the drag's dx.
class RecordingEffect final : public Effect::EffectBase {
public:
    RecordingEffect() : EffectBase(L"記録", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<RecordingEffect>(); }
    bool anchorEvent(AnchorItemParam& record, std::int32_t) override
    {
        events.push_back(record);
        if (record.event == 1 || record.event == 4) {
            x.points = {x.points.front() + record.dx};
        }
        if (record.event == 2) {
            record.cursor = cursor;
        }
        return answer;
    }

    Effect::EffectItemNumber x{items, L"X", 0.0, -100000.0, 100000.0, 1.0};
    std::vector<AnchorItemParam> events;
    bool answer = false;
    std::int32_t cursor = 0;
};

// Remembers the captures the control asks the window for.
class TestControl final : public AnchorControl {
public:
    std::vector<std::int32_t> captures;

protected:
    void beginCapture(std::int32_t cursor) override { captures.push_back(cursor); }
};

// One point of NDC through the identity: clip (x, y, 0.5, 1) is in front of the view.
Vector4 ndc(float x, float y)
{
    return {x, y, 0.5f, 1.0f};
}

// The frame 640 x 360 at (100, 50): NDC (x, y) shows at (420 + 320 x, 230 - 180 y).
const FrameRect kFrame{100.0f, 50.0f, 740.0f, 410.0f};

AnchorItem pointItem(std::int32_t kind, float x, float y, std::uint32_t flags = 0x8000)
{
    AnchorItem item;
    item.kind = kind;
    item.flags = flags;
    item.screen = ndc(x, y);
    return item;
}

// An NDC polygon for a kind-10 outline.
AnchorItem outlineItem(const std::vector<std::pair<float, float>>& points)
{
    AnchorItem item;
    item.kind = 10;
    item.flags = 0x8000;
    for (const auto& [x, y] : points) {
        item.line.push_back(ndc(x, y));
    }
    return item;
}

// NDC of a canvas pixel of kFrame.
float ndcX(float px)
{
    return (px - 420.0f) / 320.0f;
}
float ndcY(float py)
{
    return (230.0f - py) / 180.0f;
}

TEST(AnchorPlacementTest, ItemsLandOnTheCanvasAsThePlacementRulesSay)
{
    AnchorControl control;
    auto& list = control.anchors;
    // Buttons at the right edge, the first at the top.
    list.addButton(nullptr, nullptr, 200000000, 3);
    list.addButton(nullptr, nullptr, 200000001, 0);
    list.add(pointItem(9, 0.5f, 0.5f));
    // A horizontal sliver 2 pixels tall and 60 long, and a quad collapsed into one point.
    list.add(outlineItem({{ndcX(400), ndcY(229)}, {ndcX(460), ndcY(229)}, {ndcX(460), ndcY(231)}, {ndcX(400), ndcY(231)}}));
    list.add(outlineItem({{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}));
    // A corner handle 10 pixels from one corner beside it and 6 from the other, and two arrows.
    AnchorItem corner = pointItem(6, ndcX(300), ndcY(100));
    corner.line = {ndc(ndcX(310), ndcY(100)), ndc(ndcX(300), ndcY(106))};
    list.add(corner);
    AnchorItem longArrow = pointItem(4, 0.0f, 0.0f);
    longArrow.line = {ndc(0.0f, 0.0f), ndc(ndcX(520), 0.0f)};
    list.add(longArrow);
    AnchorItem shortArrow = pointItem(4, 0.0f, 0.0f);
    shortArrow.line = {ndc(0.0f, 0.0f), ndc(0.0f, ndcY(210))};
    list.add(shortArrow);

    control.layoutItems(kFrame, 700.0f);
    const auto& items = list.getItems();
    struct Case {
        const char* what;
        std::size_t item;
        std::size_t point;
        float x, y;
    };
    const Case cases[] = {
        {"first button, left top", 0, 0, 668.0f, 50.0f},
        {"first button, right bottom (canvas narrower than the frame)", 0, 1, 700.0f, 82.0f},
        {"second button below the first", 1, 0, 668.0f, 82.0f},
        {"second button bottom", 1, 1, 700.0f, 114.0f},
        {"projected point", 2, 0, 580.0f, 140.0f},
        {"collapsed quad: 16 x 16 square, top left", 4, 0, 412.0f, 222.0f},
        {"collapsed quad: bottom right", 4, 2, 428.0f, 238.0f},
        {"corner pushed away from both corners beside it, from where it was", 5, 0, 297.0f, 95.0f},
        {"long arrow cut to 40 pixels", 6, 1, 460.0f, 230.0f},
        {"short arrow kept", 7, 1, 420.0f, 210.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(items[c.item].screenPoints.size(), c.point);
        EXPECT_NEAR(items[c.item].screenPoints[c.point].x, c.x, 1e-3f);
        EXPECT_NEAR(items[c.item].screenPoints[c.point].y, c.y, 1e-3f);
    }
    EXPECT_FLOAT_EQ(items[6].arrowScale, 1.0f);
    EXPECT_FLOAT_EQ(items[7].arrowScale, 2.0f);

    // The sliver became a box 16 pixels tall along its 60-pixel edge: picked 7 pixels off its line.
    const AnchorItem& sliver = items[3];
    ASSERT_EQ(sliver.screenPoints.size(), 4u);
    float top = 1e9f;
    float bottom = -1e9f;
    float left = 1e9f;
    float right = -1e9f;
    for (const auto& p : sliver.screenPoints) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    EXPECT_NEAR(bottom - top, 16.0f, 1e-3f);
    EXPECT_NEAR(right - left, 60.0f, 1e-3f);
    EXPECT_TRUE(sliver.hitTest(430.0f, 237.0f));
    EXPECT_FALSE(sliver.hitTest(430.0f, 239.5f));
    EXPECT_NEAR(sliver.spread, std::hypot(30.0f, 8.0f), 1e-3f);

    // A frame above the canvas top stacks the buttons from 0.
    control.layoutItems({100.0f, -40.0f, 740.0f, 320.0f}, 1000.0f);
    EXPECT_FLOAT_EQ(items[0].screenPoints[0].y, 0.0f);
    EXPECT_FLOAT_EQ(items[0].screenPoints[1].x, 740.0f);
    EXPECT_FLOAT_EQ(items[1].screenPoints[0].y, 32.0f);
    // A scroll moves the point with the frame.
    EXPECT_FLOAT_EQ(items[2].screenPoints[0].y, 140.0f - 90.0f);
}

// The canvas's snap targets end with the frame's two corners, also without any snap point.
TEST(AnchorPlacementTest, SnapTargetsEndWithTheFrameCorners)
{
    AnchorControl control;
    control.anchors.add(pointItem(2, 0.25f, -0.5f, 0x4000000));
    control.layoutItems(kFrame, 800.0f);
    ASSERT_EQ(control.objects.size(), 3u);
    EXPECT_FLOAT_EQ(control.objects[0].x, 0.25f);
    EXPECT_FLOAT_EQ(control.objects[0].y, -0.5f);
    EXPECT_FLOAT_EQ(control.objects[1].x, 1.0f);
    EXPECT_FLOAT_EQ(control.objects[2].y, -1.0f);
    control.anchors.clear();
    control.layoutItems(kFrame, 800.0f);
    EXPECT_EQ(control.objects.size(), 2u);
}

class AnchorDragTest : public ::testing::Test {
protected:
    AnchorDragTest()
    {
        auto& layers = scene().layers;
        for (std::int32_t i = 0; i < 2; ++i) {
            const std::size_t at = layers.addObject(i, 0, 90);
            objects.push_back(layers.getEntry(i).objects[at]);
            effects.push_back(std::make_shared<RecordingEffect>());
            objects.back()->effects.list = {effects.back()};
        }
    }

    Edit::Scene& scene() { return *edit.getInstance()->getCurrentScene(); }
    Edit::EditSettings& settings() { return edit.getInstance()->settings; }

    // A handle of object i at the NDC point.
    AnchorItem& add(std::size_t i, std::int32_t kind, float x, float y, std::int32_t index, std::uint32_t flags)
    {
        AnchorItem item = pointItem(kind, x, y, flags);
        item.object = objects[i];
        item.effect = effects[i];
        item.point = index;
        return control.anchors.add(std::move(item));
    }

    void layout() { control.layoutItems(kFrame, 800.0f); }

    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    std::vector<std::shared_ptr<Edit::Object>> objects;
    std::vector<std::shared_ptr<RecordingEffect>> effects;
    TestControl control;
};

// A grid line offers its two ends to snapping: a dragged object's position 0.01 across from the
// line (within 8 preview pixels) is pulled onto it; without the flag the line offers nothing.
TEST_F(AnchorDragTest, GridLinesOfferTheirEndsToSnapping)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool pulled;
    };
    for (const Case& c :
         {Case{"a line offering its ends", 0x4000000u, true}, Case{"a line without the flag", 0u, false}}) {
        control.anchors.clear();
        add(0, 2, 0.1f, 0.3f, AnchorItem::wholeObject, 0x2000000);
        AnchorItem line;
        line.kind = 14;
        line.flags = c.flags;
        line.line = {ndc(0.11f, -1.0f), ndc(0.11f, 1.0f)};
        line.snapPoints = {{0.11f, -1.0f}, {0.11f, 1.0f}};
        control.anchors.add(std::move(line));
        layout();
        EXPECT_EQ(control.objects.size(), c.pulled ? 5u : 3u) << c.name;
        const Vector4 pull = control.snap(objects[0].get(), false, {0.0f, 0.0f, 0.0f, 0.0f});
        EXPECT_NEAR(pull.x, c.pulled ? 0.01f * control.sceneWidth / 2.0f : 0.0f, 1e-3) << c.name;
        EXPECT_EQ(pull.y, 0.0f) << c.name;
    }
}

TEST_F(AnchorDragTest, PickingOrdersCandidatesByKindDistanceSpreadAndFocus)
{
    struct Handle {
        std::size_t object;
        std::int32_t kind;
        float px, py;
        std::int32_t index;
        std::uint32_t flags;
    };
    struct Case {
        const char* what;
        std::vector<Handle> handles;
        bool prioritizeFocus;
        // The picked handle, -1 for none.
        int picked;
    };
    const Case cases[] = {
        {"a filter point beats a nearer position point", {{0, 9, 420, 230, 0, 0x8000}, {0, 7, 435, 230, 0, 0x8000}}, false, 1},
        {"of two position points the nearer centre wins", {{0, 9, 440, 230, 0, 0x8000}, {0, 9, 425, 230, 1, 0x8000}}, false, 1},
        {"never-picked handles are skipped", {{0, 9, 420, 230, 0, 0x10008000}}, false, -1},
        {"out of reach", {{0, 8, 431, 230, 0, 0x8000}}, false, -1},
        {"at equal distance the focus object wins", {{1, 9, 430, 230, 0, 0x8000}, {0, 9, 410, 230, 0, 0x8000}}, false, 1},
        {"at equal distance and focus the lower index wins", {{0, 9, 430, 230, 3, 0x8000}, {0, 9, 410, 230, 2, 0x8000}}, false, 1},
        {"kind before focus without the priority", {{1, 7, 420, 230, 0, 0x8000}, {0, 9, 420, 230, 0, 0x8000}}, false, 0},
        {"focus before kind with the priority", {{1, 7, 420, 230, 0, 0x8000}, {0, 9, 420, 230, 0, 0x8000}}, true, 1},
    };
    scene().view.focusObject = objects[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings().prioritizeFocusObjectAnchor = c.prioritizeFocus ? 1 : 0;
        control.anchors.clear();
        for (const Handle& h : c.handles) {
            add(h.object, h.kind, ndcX(h.px), ndcY(h.py), h.index, h.flags);
        }
        layout();
        const AnchorItem* picked = control.pick(420.0f, 230.0f);
        if (c.picked < 0) {
            EXPECT_EQ(picked, nullptr);
        } else {
            EXPECT_EQ(picked, &control.anchors.getItems()[static_cast<std::size_t>(c.picked)]);
        }
    }
    settings().prioritizeFocusObjectAnchor = 0;

    // Two outlines about the same centre: the smaller spread wins.
    control.anchors.clear();
    const auto square = [&](float half) {
        AnchorItem item = outlineItem({{ndcX(420 - half), ndcY(230 - half)},
                                       {ndcX(420 + half), ndcY(230 - half)},
                                       {ndcX(420 + half), ndcY(230 + half)},
                                       {ndcX(420 - half), ndcY(230 + half)}});
        item.object = objects[0];
        item.effect = effects[0];
        return item;
    };
    control.anchors.add(square(50.0f));
    control.anchors.add(square(20.0f));
    layout();
    EXPECT_EQ(control.pick(420.0f, 230.0f), &control.anchors.getItems()[1]);

    // A five-pointed star drawn in one stroke: its middle is inside by the nonzero rule.
    AnchorItem star;
    star.kind = 10;
    for (int i = 0; i < 5; ++i) {
        const double angle = M_PI / 2.0 + i * 4.0 * M_PI / 5.0;
        star.screenPoints.push_back({static_cast<float>(100.0 + 50.0 * std::cos(angle)),
                                     static_cast<float>(100.0 - 50.0 * std::sin(angle))});
    }
    EXPECT_TRUE(star.hitTest(100.0f, 100.0f));
    EXPECT_TRUE(star.hitTest(100.0f, 60.0f));
    EXPECT_FALSE(star.hitTest(60.0f, 60.0f));
}

TEST_F(AnchorDragTest, TheHoveredHandleIsFoundAgainInTheNextFrame)
{
    auto sharedA = std::make_shared<Anchor::SharedAnchor>();
    sharedA->name = "track";
    add(0, 7, 0.0f, 0.0f, 0, 0x8000).shared = sharedA;
    layout();
    ASSERT_TRUE(control.hoverAt(420.0f, 230.0f));
    EXPECT_FALSE(control.hoverAt(421.0f, 230.0f)) << "the same handle";

    struct Case {
        const char* what;
        std::int32_t index;
        std::uint32_t flags;
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"same effect, index, flags and name", 0, 0x8000, "track", true},
        {"another index", 1, 0x8000, "track", false},
        {"other flags", 0, 0x18000, "track", false},
        {"another name", 0, 0x8000, "track2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list of the next frame: a new item of the same handle and an unrelated one.
        control.anchors.clear();
        add(1, 9, 0.5f, 0.5f, 0, 0x8000);
        auto shared = std::make_shared<Anchor::SharedAnchor>();
        shared->name = c.name;
        add(0, 7, 0.0f, 0.0f, c.index, c.flags).shared = shared;
        layout();
        if (c.found) {
            EXPECT_EQ(control.hovered.item, &control.anchors.getItems()[1]);
        } else {
            EXPECT_EQ(control.hovered.item, nullptr);
            control.anchors.clear();
            add(0, 7, 0.0f, 0.0f, 0, 0x8000).shared = sharedA;
            layout();
            control.hoverAt(420.0f, 230.0f);
        }
    }
}

TEST_F(AnchorDragTest, ADragSendsItsPhasesAndOffsetsAndIsOneUndoStep)
{
    AnchorItem& item = add(0, 9, 0.0f, 0.0f, 0, 0x8000);
    // A perspective matrix: a step through the world and back lands where the mouse went.
    item.matrix.m[2][3] = 0.002f;
    item.start = item.current = {30.0f, -20.0f, 100.0f, 1.0f};
    layout();
    control.hoverAt(420.0f, 230.0f);
    control.leftPress(false, {});
    ASSERT_EQ(control.dragState, 1);
    auto& heard = effects[0]->events;
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, 2);
    EXPECT_EQ(control.captures, std::vector<std::int32_t>{AnchorControl::cursorDrag});

    struct Step {
        std::int32_t ox, oy;
        bool shift;
        std::int32_t x, y, dx, dy;
    };
    const Step steps[] = {
        {10, -3, false, 10, -3, 10, -3}, {10, -3, true, 10, 0, 0, 3}, {3, -3, true, 3, 0, -7, 0},
        {-4, 9, true, 0, 9, -3, 9},      {20, 5, false, 20, 5, 20, -4},
    };
    for (const Step& s : steps) {
        control.dragStep(s.ox, s.oy, s.shift);
        const AnchorItemParam& r = heard.back();
        EXPECT_EQ(r.event, 1);
        EXPECT_EQ(r.mouseX, s.x);
        EXPECT_EQ(r.mouseY, s.y);
        EXPECT_EQ(r.dx, s.dx);
        EXPECT_EQ(r.dy, s.dy);
        EXPECT_EQ(r.control, &control);
    }
    EXPECT_EQ(heard.size(), 6u);
    EXPECT_EQ(effects[0]->x.points.front(), 20);

    // The record's view takes a pixel step into the world and back within 10^-3.
    const AnchorItemParam& r = heard.back();
    const Vector4 before = AnchorItemParam::projectToScreen(r.point, r.view);
    const Vector4 offset = AnchorItemParam::screenDeltaToWorld(r.point, r.view, 13, -7);
    const Vector4 moved = AnchorItemParam::projectToScreen(
        {r.point.x + offset.x, r.point.y + offset.y, r.point.z + offset.z, 1.0f}, r.view);
    EXPECT_NEAR(moved.x - before.x, 13.0f, 1e-3f);
    EXPECT_NEAR(moved.y - before.y, -7.0f, 1e-3f);

    // Arrows nudge the last offset by one pixel; a keypad key goes to the effect as a key.
    EXPECT_TRUE(control.dragKey(AnchorControl::keyRight, 0, false));
    EXPECT_EQ(heard.back().mouseX, 21);
    EXPECT_EQ(heard.back().dx, 1);
    EXPECT_TRUE(control.dragKey(AnchorControl::keyUp, 0, false));
    EXPECT_EQ(heard.back().mouseY, 4);
    for (const std::int32_t code : {98, 100, 102, 104, 106, 107, 109, 111}) {
        EXPECT_TRUE(control.dragKey(code, code, false));
        EXPECT_EQ(heard.back().event, 5);
        EXPECT_EQ(heard.back().key, code);
    }
    EXPECT_FALSE(control.dragKey(65, 65, false));
    control.dragStep(5, 0, false);
    EXPECT_EQ(heard.back().dx, -16) << "the next mouse movement replaces the nudged offset";
    EXPECT_EQ(effects[0]->x.points.front(), 5);
    control.endDrag();
    EXPECT_EQ(control.dragState, 0);
    EXPECT_TRUE(control.drags.empty());

    ASSERT_TRUE(undo.getInstance()->canUndo());
    undo.getInstance()->undo();
    EXPECT_EQ(effects[0]->x.points.front(), 0) << "every step of the drag undone at once";
    EXPECT_FALSE(undo.getInstance()->canUndo());
    // Ending again changes nothing.
    control.endDrag();
}

TEST_F(AnchorDragTest, PressRulesForButtonsCtrlAltDoubleClicksAndSelections)
{
    auto& heard0 = effects[0]->events;
    // Raw offsets ignore Shift.
    add(0, 9, 0.0f, 0.0f, 0, 0x40008000);
    layout();
    control.hoverAt(420.0f, 230.0f);
    control.leftPress(false, {});
    control.dragStep(10, -3, true);
    EXPECT_EQ(heard0.back().mouseX, 10);
    EXPECT_EQ(heard0.back().mouseY, -3);
    // A press during a drag is ignored.
    const std::size_t count = heard0.size();
    control.leftPress(false, {});
    EXPECT_EQ(heard0.size(), count);
    control.endDrag();
    undo.getInstance()->undo();

    // A button answers the press and starts nothing.
    heard0.clear();
    control.anchors.clear();
    control.anchors.addButton(objects[0], effects[0], 200000000, 3);
    layout();
    control.captures.clear();
    control.hoverAt(720.0f, 60.0f);
    ASSERT_NE(control.hovered.item, nullptr);
    control.leftPress(false, {});
    ASSERT_EQ(heard0.size(), 1u);
    EXPECT_EQ(heard0[0].event, 2);
    EXPECT_EQ(control.dragState, 0);
    EXPECT_TRUE(control.captures.empty());
    // Ctrl on a button does nothing.
    heard0.clear();
    control.leftPress(false, {false, true, false});
    EXPECT_TRUE(heard0.empty());

    // Ctrl on a point reaches the whole-object handle; without one nothing happens.
    control.anchors.clear();
    add(0, 9, 0.0f, 0.0f, 1, 0x8000);
    layout();
    control.hoverAt(420.0f, 230.0f);
    control.leftPress(false, {false, true, false});
    EXPECT_TRUE(heard0.empty());
    EXPECT_EQ(control.dragState, 0);
    AnchorItem& whole = add(0, 10, 0.5f, 0.5f, AnchorItem::wholeObject, 0x8000);
    whole.line = {ndc(0.4f, 0.4f), ndc(0.6f, 0.4f), ndc(0.6f, 0.6f), ndc(0.4f, 0.6f)};
    layout();
    control.leftPress(false, {false, true, true});
    ASSERT_EQ(control.drags.size(), 1u);
    EXPECT_EQ(control.drags[0].index, AnchorItem::wholeObject);
    EXPECT_EQ(control.drags[0].flags, 0x8000u | AnchorItemParam::alt);
    // A record made with Alt is not found again; one without is.
    EXPECT_EQ(control.findItemOfDrag(control.drags[0]), nullptr);
    AnchorItemParam plain = control.drags[0];
    plain.flags = 0x8000;
    EXPECT_EQ(control.findItemOfDrag(plain), &control.anchors.getItems()[1]);
    control.endDrag();

    // A double click the effect answers true starts nothing and records no undo.
    heard0.clear();
    effects[0]->answer = true;
    control.hoverAt(420.0f, 230.0f);
    control.leftPress(true, {});
    ASSERT_EQ(heard0.size(), 1u);
    EXPECT_EQ(heard0[0].event, 3);
    EXPECT_EQ(control.dragState, 0);
    EXPECT_EQ(scene().view.focusObject, objects[0]) << "a double click focuses the object";
    EXPECT_FALSE(undo.getInstance()->canUndo());
    // Answered false it goes on as a drag, with the cursor the effect chose.
    effects[0]->answer = false;
    effects[0]->cursor = 166;
    control.captures.clear();
    control.leftPress(true, {});
    EXPECT_EQ(control.dragState, 1);
    control.endDrag();
}

TEST_F(AnchorDragTest, AnObjectHandleMovesEverySelectedObjectsWholeHandle)
{
    for (std::size_t i = 0; i < 2; ++i) {
        edit.getInstance()->selectObject(objects[i], false);
        add(i, 10, 0.0f, 0.0f, AnchorItem::wholeObject, 0x18000).line = {ndc(-0.1f, -0.1f), ndc(0.1f, -0.1f),
                                                                            ndc(0.1f, 0.1f), ndc(-0.1f, 0.1f)};
    }
    layout();
    control.hoverAt(420.0f, 230.0f);
    control.leftPress(false, {});
    ASSERT_EQ(control.drags.size(), 2u);
    control.dragStep(7, 0, false);
    control.endDrag();
    EXPECT_EQ(effects[0]->x.points.front(), 7);
    EXPECT_EQ(effects[1]->x.points.front(), 7);
    undo.getInstance()->undo();
    EXPECT_EQ(effects[0]->x.points.front(), 0);
    EXPECT_EQ(effects[1]->x.points.front(), 0);
}

// A script's handle hands its shared record to the effect on every step.
TEST_F(AnchorDragTest, AScriptHandleDragCarriesItsSharedRecord)
{
    auto shared = std::make_shared<Anchor::SharedAnchor>();
    shared->name = "pos";
    shared->values = {1.0f, 2.0f};
    add(0, 7, 0.0f, 0.0f, 0, 0x8000).shared = shared;
    layout();
    control.hoverAt(420.0f, 230.0f);
    control.leftPress(false, {});
    control.dragStep(4, 4, false);
    control.endDrag();
    ASSERT_EQ(effects[0]->events.size(), 2u);
    EXPECT_EQ(effects[0]->events[1].shared, shared);
}

TEST_F(AnchorDragTest, ARightPressDragsTheCameraView)
{
    control.rightPress({});
    EXPECT_EQ(control.dragState, 0) << "without a camera view only the capture is taken";
    EXPECT_EQ(control.captures, std::vector<std::int32_t>{0});
    add(0, 15, 0.0f, 0.0f, 0, 0);
    layout();
    control.rightPress({});
    EXPECT_EQ(control.dragState, 2);
    EXPECT_TRUE(effects[0]->events.empty()) << "the effect hears nothing before the first step";
    control.dragStep(5, 0, false);
    EXPECT_EQ(effects[0]->events.back().event, 4);
    control.endDrag();
}

}  // namespace anchor_control_test
