/*
 * Checks the gauge in the settings panel's header, which draws an object's frames as a bar and
 * moves the cursor along it. Tables test the conversions first: margins from a height, frames to
 * pixels and back, frames to time texts. A fixture then puts a gauge into a window and plays the
 * panel's part: its fields answer the gauge's questions about section and view mode, so a test can
 * set a state and then move the pointer or ask for the picture. Many results are read as data from
 * getPicture, one test reads painted pixels, and the last one uses a real panel to see that
 * target, cursor and section reach the gauge.
 */
#include "panel/property/SettingHeaderGaugeControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "SettingComponentFixture.h"
#include "core/Singleton.h"
#include "media/resource/FontList.h"
#include "media/resource/TextLayout.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoHistory.h"
#include "project/undo/UndoService.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/LayoutControl.h"

namespace {

using Control::SettingHeaderGaugeControl;
using Geometry = SettingHeaderGaugeControl::Geometry;

TEST(SettingHeaderGaugeGeometryTest, MarginsFollowTheHeight)
{
    // `t` is compared with the marker height, `ms` with the side margin and `mt` with the top
    // margin. The marker height is an eighth of the height, rounded, plus 2: a height of 22 gives
    // 2.75, so 3 + 2 = 5, and a height of 0 still leaves 2.
    struct Row {
        std::int32_t height, t, ms, mt;
    };
    // lround takes halves away from zero: 36 / 4 = 9, 36 × 0.125 = 4.5 → 5, 22 / 4.5 = 4.9 → 5.
    const Row rows[] = {{22, 5, 6, 5}, {36, 7, 9, 8}, {40, 7, 10, 9}, {4, 3, 1, 1}, {0, 2, 0, 0}};
    for (const auto& row : rows) {
        const Geometry geometry = Geometry::ofHeight(row.height);
        EXPECT_EQ(geometry.markerHeight, row.t) << row.height;
        EXPECT_EQ(geometry.sideMargin, row.ms) << row.height;
        EXPECT_EQ(geometry.topMargin, row.mt) << row.height;
    }
    // Before the first resize.
    const Geometry fresh;
    // These start values are fixed and come from no height: 48 would give 8 and 12 as well, but a
    // top margin of 11, since 48 / 4.5 = 10.7.
    EXPECT_EQ(fresh.markerHeight, 8);
    EXPECT_EQ(fresh.sideMargin, 12);
    EXPECT_EQ(fresh.topMargin, 12);
}

TEST(SettingHeaderGaugeGeometryTest, FramesAndPointerPositions)
{
    // `x` is a pixel of the bar, while `pointer` is a pixel of the gauge. The object's first frame
    // lies at bar x 0 and its last at barWidth − 1, so a frame's x is its offset × (barWidth − 1)
    // / (length − 1), cut to a whole number: frame 45 of 91 on 181 pixels gives 45 × 180 / 90 =
    // 90. A frame outside the object gives −1.
    struct Row {
        const char* name;
        std::int32_t barWidth, start, length;
        std::int64_t frame;
        std::int32_t x;
        std::int32_t pointer;
        std::int32_t frameAtPointer;
    };
    // A side margin of 10: the pointer at x lies at bar x − 10.
    const Row rows[] = {
        {"one pixel a frame", 90, 100, 90, 130, 30, 40, 130},
        {"the last frame at the last pixel", 90, 100, 90, 189, 89, 99, 189},
        {"one past the object is not drawn", 90, 100, 90, 190, -1, 100, 190},
        {"before the object is not drawn", 90, 100, 90, 99, -1, 9, 100},
        {"left of the bar truncates toward zero", 90, 100, 90, 100, 0, 8, 99},
        {"two pixels a frame, halves round up", 181, 0, 91, 45, 90, 101, 46},
        {"integer division of the x", 50, 0, 100, 99, 49, 35, 51},
        {"a bar of one pixel", 1, 100, 90, 150, 0, 500, 100},
        {"a bar of no pixel", 0, 100, 90, 100, 0, 20, 100},
        {"an object of one frame", 90, 100, 1, 100, 0, 60, 100},
        {"an object of one frame: the next is outside", 90, 100, 1, 101, -1, 99, 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Geometry geometry;
        geometry.sideMargin = 10;
        geometry.barWidth = row.barWidth;
        geometry.start = row.start;
        geometry.length = row.length;
        EXPECT_EQ(geometry.frameToX(row.frame), row.x);
        // The way back adds a half and cuts, and does not hold the result to the object. Pointer
        // 101 is bar x 91 and 45.5 frames, so 46. Pointer 8 is bar x −2; −2 + 0.5 cuts to −1,
        // which is frame 99. Pointer 100 gives 190, one past the end, so whoever sets the cursor
        // from it has to bound it. With a bar of at most one pixel or an object of one frame there
        // is nothing to divide by, and the start frame comes back.
        EXPECT_EQ(geometry.xToFrame(row.pointer), row.frameAtPointer);
    }
}

TEST(SettingHeaderGaugeGeometryTest, TimesOfTheObject)
{
    // `frames` counts from the object's start and is negative for a cursor before it. The seconds
    // are frames × scale / rate: 1 × 1001 / 30000 = 0.033, shown as 00:00.03, and 1830 / 30 = 61,
    // shown as 01:01.00. A rate of 0 gives the text for no time instead of a division.
    struct Row {
        std::int64_t frames;
        std::int32_t rate, scale;
        const wchar_t* text;
    };
    const Row rows[] = {
        {90, 30, 1, L"00:03.00"},
        {0, 30, 1, L"00:00.00"},
        {-15, 30, 1, L"-00:00.50"},
        {1, 30000, 1001, L"00:00.03"},
        {1830, 30, 1, L"01:01.00"},
        // Minutes do not wrap into hours.
        {108030, 30, 1, L"60:01.00"},
        {5, 0, 1, L"00:00.00"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SettingHeaderGaugeControl::formatObjectTime(row.frames, row.rate, row.scale), row.text)
            << row.frames << " at " << row.rate << "/" << row.scale;
    }
}

// A gauge of height 40 (t 7, margins 10 and 9) and width 110: a bar of 90 pixels, so that over
// the fixture object 0-89 frame f lies at bar x f and gauge x f + 10.
class SettingHeaderGaugeTest : public ServiceWidgetTest::ServiceWidgetFixture {
public:
    // The place and size of the gauge's box in the window. The mouse helpers take window
    // positions, so tests go through windowX and middleY. Another width or height would change the
    // margins and the bar, and with them the pixel numbers the tests below expect.
    static constexpr int kLeft = 20;
    static constexpr int kTop = 30;
    static constexpr int kGaugeWidth = 110;
    static constexpr int kGaugeHeight = 40;

    // The services come first, then the box, then the gauge inside it. TearDown drops them in the
    // reverse order, so that each goes before the things it was built on.
    void SetUp() override
    {
        ServiceWidgetFixture::SetUp();
        undo_ = std::make_unique<System::Singleton<Undo::UndoService>>();
        edit_ = std::make_unique<System::Singleton<Edit::EditService>>();
        box_ = std::make_unique<Control::LayoutControl>(&list(), kLeft, kTop, kGaugeWidth, kGaugeHeight);
        // The gauge asks for the panel's state through these functions. They read the fixture's
        // fields at the moment of the call, so a test that sets `sectionIndex`, `sectionCount` or
        // `viewMode` need not tell the gauge.
        SettingHeaderGaugeControl::PanelAccess access;
        access.currentSectionIndex = [this] { return sectionIndex; };
        access.sectionCount = [this] { return sectionCount; };
        access.sectionViewMode = [this] { return viewMode; };
        access.createWindowMenu = [this](Window::BaseMenu& menu) { menu.insertItem(L"窓", [this] { ++windowItem; }); };
        gauge_ = std::make_unique<SettingHeaderGaugeControl>(box_.get(), 0, 0, 0, 0, access);
        // The gauge was made with zeros for its place and size. This layout pass fits it to its
        // box, and only then do its margins and its bar width hold.
        list().updateRect();
    }
    void TearDown() override
    {
        gauge_.reset();
        box_.reset();
        edit_.reset();
        undo_.reset();
        ServiceWidgetFixture::TearDown();
    }

    Edit::Scene& scene() { return *System::Singleton<Edit::EditService>::getInstance()->getCurrentScene(); }
    SettingHeaderGaugeControl& gauge() { return *gauge_; }
    Control::LayoutControl& box() { return *box_; }

    // An object on layer 0 with section points at absolute frames, shown by the gauge.
    std::shared_ptr<Edit::Object> show(std::int32_t start, std::int32_t end, std::vector<std::int32_t> points = {})
    {
        auto& layers = scene().layers;
        layers.ensureLayer(0);
        // The index is needed because a test may show a second object on the same layer, and then
        // the first entry is not the new one.
        const std::size_t at = layers.addObject(0, start, end);
        auto object = layers.getEntry(0).objects[at];
        for (const auto point : points) {
            // Offsets are kept from the object's start: the point 60 of an object that starts at
            // 30 is stored as 30.
            object->frame.sectionOffsets.push_back(point - start);
        }
        layers.updateLayerObjectList();
        // n midpoints cut the object into n + 1 sections. The gauge learns the count from this
        // field and not from the object, so the two have to be changed together.
        sectionCount = std::int32_t(points.size()) + 1;
        // The end frame belongs to the object, so 0 to 89 is a length of 90.
        gauge().setObject(object, start, end - start + 1);
        return object;
    }
    // Window x of a gauge x.
    static int windowX(int x) { return kLeft + x; }
    static int middleY() { return kTop + kGaugeHeight / 2; }

    // In mode 2 the gauge takes this as a section, in modes 0 and 1 as a point. With two sections
    // the value 2 is therefore the end point in modes 0 and 1.
    std::int32_t sectionIndex = 0;
    std::int32_t sectionCount = 0;
    std::int32_t viewMode = 2;
    int windowItem = 0;

private:
    std::unique_ptr<System::Singleton<Undo::UndoService>> undo_;
    std::unique_ptr<System::Singleton<Edit::EditService>> edit_;
    std::unique_ptr<Control::LayoutControl> box_;
    std::unique_ptr<SettingHeaderGaugeControl> gauge_;
};

TEST_F(SettingHeaderGaugeTest, TheBarFollowsTheGaugesSize)
{
    const Geometry geometry = gauge().getGeometry();
    EXPECT_EQ(geometry.markerHeight, 7);
    EXPECT_EQ(geometry.sideMargin, 10);
    EXPECT_EQ(geometry.topMargin, 9);
    // The gauge's width less a side margin at each end: 110 − 2 × 10.
    EXPECT_EQ(geometry.barWidth, 90);
    // Under the bar one line of text.
    EXPECT_GT(geometry.barBottom, geometry.markerHeight);
    EXPECT_LT(geometry.barBottom, kGaugeHeight - geometry.topMargin);
}

TEST_F(SettingHeaderGaugeTest, PointsAreHitWithinEightPixelsTheEarlierOnATie)
{
    // The start is point 0, the midpoints at 30 and 40 are 1 and 2, and the end is 3. At one pixel
    // a frame the distances can be read from the frames: 22 lies 8 before 30 and hits it, 21 lies
    // 9 before it and hits nothing, and 35 lies 5 from both midpoints and goes to the first.
    struct Row {
        const char* name;
        std::int32_t frame;
        std::int32_t hit;
    };
    show(0, 89, {30, 40});
    const Row rows[] = {
        {"on the start", 0, 0},
        {"eight frames after the start", 8, 0},
        {"nine frames after the start", 9, -1},
        {"between two points, the earlier wins the tie", 35, 1},
        {"one nearer the later point", 36, 2},
        {"eight before a midpoint", 22, 1},
        {"nine before a midpoint", 21, -1},
        {"near the end point", 85, 3},
        {"the last frame", 89, 3},
        {"past the bar", 97, 3},
        {"far past the bar", 120, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The 10 is the side margin: hitTestPoint takes an x of the gauge, not of the bar.
        EXPECT_EQ(gauge().hitTestPoint(row.frame + 10), row.hit);
    }
    // Without an object nothing is hit.
    gauge().setObject(nullptr, 0, 0);
    EXPECT_EQ(gauge().hitTestPoint(10), -1);
}

TEST_F(SettingHeaderGaugeTest, ADegenerateGaugeHitsTheStartAndMovesNoCursor)
{
    // Frame 3 lies outside the object, so a cursor left alone can be told from one that was moved
    // to frame 50.
    scene().view.cursorFrame = 3;
    show(50, 50);
    for (const int x : {0, 10, 60, 109}) {
        // The pixel distance does not count here: 109 is far more than 8 pixels from the bar's
        // start and still hits point 0.
        EXPECT_EQ(gauge().hitTestPoint(x), 0) << x;
    }
    // Away from a point (a drag) the cursor stays.
    gauge().moveCursorFrom(40);
    EXPECT_EQ(scene().view.cursorFrame, 3);
    move(windowX(40), middleY());
    press(windowX(40), middleY());
    move(windowX(70), middleY());
    release(windowX(70), middleY());
    // The press hit the start point: the cursor went to the object's one frame and the drag moved it no further.
    EXPECT_EQ(scene().view.cursorFrame, 50);
    scene().view.cursorFrame = 3;
    // Called without a press and with the cursor put back to 3. After the press above, 50 could
    // have come from the press or from the drag; here a drag that wrote the frame would show.
    gauge().onMouseDrag(70, 0);
    EXPECT_EQ(scene().view.cursorFrame, 3);
    // Drawn at x 0, the cursor on the object's frame.
    gauge().setCursorFrame(50);
    EXPECT_EQ(gauge().getPicture().cursorX, 0);
}

TEST_F(SettingHeaderGaugeTest, ClicksAndDragsMoveTheCursorWithinTheObject)
{
    // The points lie at bar x 0, 30 and 89. The places 60 and 20 are more than 8 pixels from each
    // of them, while 35 is within reach of the midpoint and 86 within reach of the end.
    show(0, 89, {30});
    scene().view.cursorFrame = 0;
    // Away from a point: the frame under the pointer.
    move(windowX(10 + 60), middleY());
    EXPECT_EQ(gauge().hoveredPoint, -1);
    press(windowX(10 + 60), middleY());
    EXPECT_EQ(scene().view.cursorFrame, 60);
    // Dragged left of the bar: the object's first frame.
    move(windowX(2), middleY());
    // The gauge's x 2 is bar x −8, which would be frame −8; the cursor is held to the object's 0.
    EXPECT_EQ(scene().view.cursorFrame, 0);
    move(windowX(10 + 20), middleY());
    EXPECT_EQ(scene().view.cursorFrame, 20);
    release(windowX(10 + 20), middleY());

    // On the end point: the object's last frame, not one past it.
    move(windowX(10 + 86), middleY());
    EXPECT_EQ(gauge().hoveredPoint, 2);
    click(windowX(10 + 86), middleY());
    EXPECT_EQ(scene().view.cursorFrame, 89);

    // On a midpoint: its frame, not the one under the pointer.
    move(windowX(10 + 35), middleY());
    EXPECT_EQ(gauge().hoveredPoint, 1);
    click(windowX(10 + 35), middleY());
    EXPECT_EQ(scene().view.cursorFrame, 30);
}

TEST_F(SettingHeaderGaugeTest, HoveringMarksSectionsExceptInModeTwo)
{
    show(0, 89, {30});
    viewMode = 0;
    move(windowX(10 + 50), middleY());
    EXPECT_EQ(gauge().hoveredSection, 1);
    move(windowX(10 + 10), middleY());
    EXPECT_EQ(gauge().hoveredSection, 0);
    // Outside the object: no section.
    move(windowX(105), middleY());
    // A gauge x of 105 is bar x 95, past the last frame at 89.
    EXPECT_EQ(gauge().hoveredSection, -1);
    move(windowX(10 + 10), middleY());
    // Leaving clears it, unless a context menu is open.
    Window::PopupMenu::active = true;
    // In modes 0 and 1 the context menu works on the hovered section, so the mark has to last
    // while the pointer leaves the gauge for the menu. The flag is static and is put back right
    // after the call; otherwise later checks would run as if a menu were open.
    gauge().onMouseLeave();
    Window::PopupMenu::active = false;
    EXPECT_EQ(gauge().hoveredSection, 0);
    gauge().onMouseLeave();
    EXPECT_EQ(gauge().hoveredSection, -1);

    viewMode = 2;
    // The same place gave section 1 in mode 0. In mode 2 the section under the cursor is the one
    // that counts, and hovering sets none.
    move(windowX(10 + 50), middleY());
    EXPECT_EQ(gauge().hoveredSection, -1);
}

TEST_F(SettingHeaderGaugeTest, SectionMarksAndTriangles)
{
    using Triangles = std::vector<std::pair<std::int32_t, bool>>;
    struct Row {
        const char* name;
        std::int32_t mode, index, hoveredSection, hoveredPoint;
        std::int32_t markLeft, markRight;
        Triangles triangles;
    };
    // The points lie at x 0, 30 and 89. In mode 2 `index` is a section, which is marked from end
    // to end and has a triangle at both: section 1 gives 30 and 89. In modes 0 and 1 it is a point
    // with a single triangle, so 2 gives 89, and the mark comes from the hovered section alone. A
    // triangle's flag is true when the hovered point is its own point. A mark of −1 means none.
    const Row rows[] = {
        {"mode 2 marks the current section and both its ends", 2, 1, -1, -1, 30, 89, {{30, false}, {89, false}}},
        {"mode 2, the first section", 2, 0, -1, -1, 0, 30, {{0, false}, {30, false}}},
        {"mode 2, a hovered end point lights its triangle", 2, 0, -1, 1, 0, 30, {{0, false}, {30, true}}},
        {"mode 0 marks nothing by itself", 0, 1, -1, -1, -1, -1, {{30, false}}},
        {"mode 0, the end point as the nearest point", 0, 2, -1, -1, -1, -1, {{89, false}}},
        {"mode 0 marks the hovered section", 0, 0, 0, -1, 0, 30, {{0, false}}},
        {"mode 1 as mode 0", 1, 1, 1, 1, 30, 89, {{30, true}}},
    };
    const auto object = show(0, 89, {30});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        viewMode = row.mode;
        sectionIndex = row.index;
        // Written directly and not by moving the pointer, so that a row can pair a hovered section
        // with whichever point it needs.
        gauge().hoveredSection = row.hoveredSection;
        gauge().hoveredPoint = row.hoveredPoint;
        const auto picture = gauge().getPicture();
        EXPECT_EQ(picture.markLeft, row.markLeft);
        EXPECT_EQ(picture.markRight, row.markRight);
        Triangles triangles;
        for (const auto& triangle : picture.triangles) {
            triangles.emplace_back(triangle.x, triangle.hovered);
        }
        EXPECT_EQ(triangles, row.triangles);
        // The midpoints come from the object, so neither the mode nor the hovering changes them.
        EXPECT_EQ(picture.midpoints, std::vector<std::int32_t>{30});
    }
    // A single section is not marked in mode 2; its ends still carry triangles.
    object->frame.sectionOffsets.clear();
    // The object has just lost its midpoint, and the count told to the gauge has to follow by
    // hand.
    sectionCount = 1;
    sectionIndex = 0;
    viewMode = 2;
    gauge().hoveredSection = -1;
    gauge().hoveredPoint = -1;
    const auto single = gauge().getPicture();
    EXPECT_EQ(single.markLeft, -1);
    EXPECT_EQ(single.triangles.size(), 2u);
    EXPECT_TRUE(single.midpoints.empty());
}

TEST_F(SettingHeaderGaugeTest, HoveredPointsAndCloseMidpoints)
{
    // Four points: 0 at x 0, 1 at 30, 2 at 60 and 3 at 89. Only the two ends count as lines, so
    // hoveredIsLine is true for 0 and 3 and false for 2.
    show(0, 89, {30, 60});
    gauge().hoveredPoint = 0;
    auto picture = gauge().getPicture();
    EXPECT_EQ(picture.hoveredX, 0);
    EXPECT_TRUE(picture.hoveredIsLine);
    gauge().hoveredPoint = 3;
    picture = gauge().getPicture();
    EXPECT_EQ(picture.hoveredX, 89);
    EXPECT_TRUE(picture.hoveredIsLine);
    gauge().hoveredPoint = 2;
    picture = gauge().getPicture();
    EXPECT_EQ(picture.hoveredX, 60);
    EXPECT_FALSE(picture.hoveredIsLine);
    // Two midpoints on one pixel of a long object draw one mark.
    gauge().setObject(nullptr, 0, 0);
    show(1000, 9999, {1001, 1002, 5000});
    // The 9000 frames share 90 pixels. 1 × 89 / 8999 and 2 × 89 / 8999 both cut to 0, so the first
    // two points give one mark, and 4000 × 89 / 8999 = 39.6 cuts to 39.
    EXPECT_EQ(gauge().getPicture().midpoints, (std::vector<std::int32_t>{0, 39}));
}

TEST_F(SettingHeaderGaugeTest, TheTextsAndTheCursorLine)
{
    // The times run at 30 frames a second from the object's start. Its 90 frames are 3.00 seconds,
    // and the cursor at 60 is 30 frames in, so 1.00. The space before the one text and the slash
    // after the other join them into one line.
    show(30, 119, {60});
    gauge().setCursorFrame(60);
    auto picture = gauge().getPicture();
    EXPECT_EQ(picture.lengthText, L" 00:03.00");
    EXPECT_EQ(picture.cursorText, L"00:01.00 /");
    EXPECT_TRUE(picture.cursorInside);
    EXPECT_EQ(picture.cursorX, 30);
    // Outside the object the cursor text turns grey and no line is drawn.
    gauge().setCursorFrame(15);
    picture = gauge().getPicture();
    EXPECT_EQ(picture.cursorText, L"-00:00.50 /");
    EXPECT_FALSE(picture.cursorInside);
    EXPECT_EQ(picture.cursorX, -1);
    gauge().setCursorFrame(120);
    EXPECT_FALSE(gauge().getPicture().cursorInside);
    // The last frame is still inside and lies on the bar's last pixel; 120 above is the first
    // frame outside.
    gauge().setCursorFrame(119);
    EXPECT_TRUE(gauge().getPicture().cursorInside);
    EXPECT_EQ(gauge().getPicture().cursorX, 89);
}

// The brightest grey of an area: the text colours are greys brighter than the gauge's.
int brightest(const QImage& picture, const QRect& area)
{
    // Red alone is enough, since the three channels of a grey are equal. QRect's right and bottom
    // belong to the area, so the loops include them, and an area without pixels gives 0.
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            best = std::max(best, qRed(picture.pixel(x, y)));
        }
    }
    return best;
}

TEST_F(SettingHeaderGaugeTest, PaintingWithAndWithoutAnObject)
{
    // A wider gauge: a bar of 190 pixels, frame f of 0-189 at bar x f.
    box().layoutWidth = 210;
    // The layout pass carries the new width to the gauge, so the geometry has to be read after it.
    // The margins depend on the height and stay: 210 − 2 × 10 = 190.
    list().updateRect();
    const Geometry geometry = gauge().getGeometry();
    ASSERT_EQ(geometry.barWidth, 190);
    const int left = kLeft + geometry.sideMargin;
    const int top = kTop + geometry.topMargin;
    const int textTop = top + geometry.barBottom;
    const int textBottom = kTop + kGaugeHeight - 1;
    // The texts' spans, measured as the gauge measures them: right-aligned at the bar's last pixel.
    const auto width = [this](const std::wstring& text) {
        Resource::TextLayout layout([this, &text](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
            *made = Resource::TextLayout::create((*gauge().Font)[gauge().textFormat], text.c_str(), 0);
        });
        return int(layout.getSize().width);
    };
    const auto span = [&](int right, int textWidth) {
        // Two pixels are left out at each side, which keeps the edge of a neighbouring text out of
        // the reading.
        return QRect(QPoint(left + right - textWidth + 2, textTop), QPoint(left + right - 2, textBottom));
    };

    // Without an object: the placeholder in the disabled text colour, the bar's ends in the border's.
    auto shown = paintAndGrab(gauge());
    EXPECT_EQ(QColor(shown.pixel(left, top + geometry.barBottom - 2)), style("Border"));
    EXPECT_EQ(QColor(shown.pixel(left + 189, top + geometry.barBottom - 2)), style("Border"));
    const int placeholder = brightest(shown, span(189, width(L"--:--.-- / --:--.--")));
    // Two bounds are needed: without this one an empty area would pass, and without the next one
    // the placeholder could be drawn in the normal text colour. The 8 levels there are leeway.
    EXPECT_GT(placeholder, qRed(style("Grouping").rgb()) + 0x20);
    EXPECT_LE(placeholder, qRed(style("TextDisable").rgb()) + 8);
    EXPECT_EQ(QColor(shown.pixel(kLeft + 2, kTop + 2)), style("Grouping"));
    EXPECT_EQ(QColor(shown.pixel(left + 45, top + 2)), style("Background"));

    // With one: the marked second section, the cursor line, the cursor text in the text colour.
    show(0, 189, {30});
    // Section 1 runs from bar x 30 to 189, so x 50 below lies in the mark and x 20 before it.
    sectionIndex = 1;
    viewMode = 2;
    gauge().setCursorFrame(70);
    shown = paintAndGrab(gauge());
    // A height halfway between the markers' lower edge and the bar's bottom, where the bar's body
    // is read and no triangle lies.
    const int body = top + (geometry.markerHeight + geometry.barBottom) / 2;
    EXPECT_EQ(QColor(shown.pixel(left + 50, body)), style("ObjectControlSelect"));
    EXPECT_NE(QColor(shown.pixel(left + 20, body)), style("ObjectControlSelect"));
    EXPECT_EQ(QColor(shown.pixel(left + 70, body)), style("FrameCursor"));
    EXPECT_EQ(QColor(shown.pixel(left + 30, body)), style("Border"));
    // Both end points of the section carry the current mark, over the point's mark and the end line.
    EXPECT_EQ(QColor(shown.pixel(left + 30, top + 2)), over("ObjectSection", "Border"));
    // Beside the midpoint the triangle lies over the plain background, while at 30 and 189 it lies
    // over a line in the border's colour, so the expected blends differ. At 150 there is no
    // triangle.
    EXPECT_EQ(QColor(shown.pixel(left + 33, top + 2)), over("ObjectSection", "Background"));
    EXPECT_EQ(QColor(shown.pixel(left + 189, top + 2)), over("ObjectSection", "Border"));
    EXPECT_EQ(QColor(shown.pixel(left + 150, top + 2)), style("Background"));
    // 190 frames at 30 a second are 6.33 seconds. The cursor text ends where this text begins, so
    // its span is moved left by this width.
    const int lengthWidth = width(L" 00:06.33");
    EXPECT_GT(brightest(shown, span(189, lengthWidth)), qRed(style("TextDisable").rgb()) + 0x20);
    EXPECT_GT(brightest(shown, span(189 - lengthWidth, width(L"00:02.33 /"))),
              qRed(style("TextDisable").rgb()) + 0x20);
    // Outside the object the cursor text is drawn disabled, the length text is not.
    gauge().setCursorFrame(195);
    shown = paintAndGrab(gauge());
    // The time goes on counting past the object's end: 195 / 30 = 6.50, more than the length of
    // 6.33.
    EXPECT_LE(brightest(shown, span(189 - lengthWidth, width(L"00:06.50 /"))), qRed(style("TextDisable").rgb()) + 8);
    EXPECT_GT(brightest(shown, span(189, lengthWidth)), qRed(style("TextDisable").rgb()) + 0x20);
}

TEST_F(SettingHeaderGaugeTest, TheTooltipShowsThePointsTimes)
{
    // The midpoint at frame 60 lies at bar x 30. The tooltip gives its time in the scene, 60 / 30
    // = 2.00, and in brackets its time in the object, (60 − 30) / 30 = 1.00.
    show(30, 119, {60});
    move(windowX(10 + 30), middleY());
    ASSERT_EQ(gauge().hoveredPoint, 1);
    hover();
    EXPECT_EQ(Window::ToolTips::getText(), L"00:00:02.00 ( 00:01.00 )");
    // A deleted object shows none.
    Window::ToolTips::reset();
    scene().layers.getEntry(0).objects.front()->layer = -1;
    // The first tooltip was reset, so isShown speaks for this call alone. The pointer has not
    // moved off the point; the layer of −1 is what keeps the tooltip away.
    gauge().onMouseHover();
    EXPECT_FALSE(Window::ToolTips::isShown());
    scene().layers.getEntry(0).objects.front()->layer = 0;
}

TEST_F(SettingHeaderGaugeTest, TheContextMenu)
{
    struct Entry {
        std::wstring caption;
        bool enabled;
    };
    const auto entries = [](Window::PopupMenu& menu) {
        std::vector<Entry> list;
        for (int i = 0; i < Platform::Ui::itemCount(menu.menu); ++i) {
            // Leaving the separators out makes the indices below count captions, whatever the menu
            // puts between them.
            if (!Platform::Ui::isSeparatorAt(menu.menu, i)) {
                list.push_back({Platform::Ui::positionText(menu.menu, i), Platform::Ui::isPositionEnabled(menu.menu, i)});
            }
        }
        return list;
    };
    const auto run = [](Window::PopupMenu& menu, const std::wstring& caption) {
        for (int i = 0; i < Platform::Ui::itemCount(menu.menu); ++i) {
            if (Platform::Ui::positionText(menu.menu, i) == caption) {
                // The position gives the command's id and the id gives its function, so the entry
                // runs without the menu being opened. An id without a function makes `at` throw.
                menu.commands.at(Platform::Ui::positionCommand(menu.menu, i))();
                return;
            }
        }
        ADD_FAILURE() << "no entry";
    };
    {
        // Without an object only the window menu.
        Window::PopupMenu menu;
        gauge().buildContextMenu(menu);
        const auto list = entries(menu);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].caption, L"窓");
    }
    const auto object = show(0, 89, {30});
    struct Row {
        const char* name;
        std::int32_t cursor, index, mode, hovered;
        bool add, remove, even, length;
    };
    // Adding needs a cursor on no point, and 30 already is one. Removing needs the index of a
    // midpoint: 1 is the midpoint, 0 the start and 2 the end. Changing a length needs a section:
    // mode 2 has the current one, while mode 0 needs a hovered one, so −1 turns the entry off.
    // Spacing needs two sections, which each row has.
    const Row rows[] = {
        {"inside a section, on a midpoint", 50, 1, 2, -1, true, true, true, true},
        {"on a section's first frame, the first section", 30, 0, 2, -1, false, false, true, true},
        {"mode 0 takes the hovered section", 10, 1, 0, -1, true, true, true, false},
        {"mode 0 with a hovered section", 10, 2, 0, 1, true, false, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gauge().setCursorFrame(row.cursor);
        sectionIndex = row.index;
        viewMode = row.mode;
        gauge().hoveredSection = row.hovered;
        Window::PopupMenu menu;
        gauge().buildContextMenu(menu);
        const auto list = entries(menu);
        ASSERT_EQ(list.size(), 5u);
        EXPECT_EQ(list[0].caption, L"カーソル位置に中間点を追加");
        EXPECT_EQ(list[0].enabled, row.add);
        EXPECT_EQ(list[1].caption, L"中間点を削除");
        EXPECT_EQ(list[1].enabled, row.remove);
        EXPECT_EQ(list[2].caption, L"中間点を均等配置");
        EXPECT_EQ(list[2].enabled, row.even);
        EXPECT_EQ(list[3].caption, L"選択区間の長さを変更");
        EXPECT_EQ(list[3].enabled, row.length);
        EXPECT_EQ(list[4].caption, L"窓");
    }
    // A single section cannot be spaced.
    sectionCount = 1;
    {
        Window::PopupMenu menu;
        gauge().buildContextMenu(menu);
        EXPECT_FALSE(entries(menu)[2].enabled);
    }
    // Back to the count that fits the object. Its midpoint was there all the time; the gauge
    // turned the entry off by the count it was told.
    sectionCount = 2;
    // Spacing moves the point from 30 to 45 in one undo step.
    auto& undo = *System::Singleton<Undo::UndoService>::getInstance();
    const std::size_t steps = undo.getHistory()->steps.size();
    {
        Window::PopupMenu menu;
        gauge().buildContextMenu(menu);
        run(menu, L"中間点を均等配置");
    }
    // One midpoint in 90 frames goes to the middle, 90 / 2 = 45.
    EXPECT_EQ(object->frame.sectionOffsets, std::vector<std::int32_t>{45});
    EXPECT_EQ(undo.getHistory()->steps.size(), steps + 1);
    undo.undo();
    EXPECT_EQ(object->frame.sectionOffsets, std::vector<std::int32_t>{30});
    // Adding at the cursor and removing the current point.
    gauge().setCursorFrame(60);
    // Point 1 is the midpoint at 30. The one added at 60 is placed after it, so 1 still means 30
    // at the removal, and 60 is what remains.
    sectionIndex = 1;
    {
        Window::PopupMenu menu;
        gauge().buildContextMenu(menu);
        run(menu, L"カーソル位置に中間点を追加");
    }
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{30, 60}));
    {
        Window::PopupMenu menu;
        gauge().buildContextMenu(menu);
        run(menu, L"中間点を削除");
    }
    EXPECT_EQ(object->frame.sectionOffsets, std::vector<std::int32_t>{60});
}

// The gauge in the panel header follows the panel: its target, the cursor, the current
// section, and the header's context menu is the gauge's with the panel's window menu after it.
class SettingHeaderGaugeInPanel : public SettingPanelTest::SettingComponentFixture {};

TEST_F(SettingHeaderGaugeInPanel, TheHeaderGivesTheGaugeThePanelsObjectAndSection)
{
    // This fixture takes offsets, not the absolute frames that `show` takes: 30 in an object that
    // starts at 10 is the point at frame 40.
    const auto clip = addObject(0, 10, 99, {L"テスト入力", L"テスト出力"}, {30});
    Component::SettingComponent& p = makePanel();
    p.setVisible(true);
    // The reference is used through the whole test, while the target changes twice: the header and
    // its gauge outlast the panel's target.
    SettingHeaderGaugeControl& gauge = *p.getHeader()->gauge;
    EXPECT_FALSE(gauge.object);
    EXPECT_FALSE(gauge.getPicture().hasObject);

    edit().setFocusObject(clip);
    EXPECT_EQ(gauge.object, clip);
    EXPECT_EQ(gauge.viewStart, 10);
    EXPECT_EQ(gauge.length, 90);
    edit().setCursorFrame(70);
    EXPECT_EQ(gauge.cursorFrame, 70);
    // Mode 2: the section under the cursor and both its end points.
    ASSERT_EQ(p.currentSectionIndex, 1);
    const auto picture = gauge.getPicture();
    const auto geometry = gauge.getGeometry();
    ASSERT_EQ(picture.triangles.size(), 2u);
    EXPECT_EQ(picture.triangles[0].x, geometry.frameToX(40));
    // The last section ends on the object's last frame, 99, which lies on the bar's last pixel.
    EXPECT_EQ(picture.triangles[1].x, geometry.barWidth - 1);
    EXPECT_EQ(picture.markLeft, geometry.frameToX(40));

    // The gauge lies left of the header's buttons, the header's full height.
    const auto& header = *p.getHeader();
    EXPECT_EQ(gauge.fullRect.y, header.fullRect.y);
    EXPECT_EQ(gauge.fullRect.height, header.fullRect.height);
    EXPECT_LE(gauge.fullRect.x + gauge.fullRect.width, header.presetButton->fullRect.x);

    // The context menu ends with the panel's "オプション".
    Window::PopupMenu menu;
    gauge.buildContextMenu(menu);
    std::vector<std::wstring> captions;
    for (int i = 0; i < Platform::Ui::itemCount(menu.menu); ++i) {
        if (!Platform::Ui::isSeparatorAt(menu.menu, i)) {
            captions.push_back(Platform::Ui::positionText(menu.menu, i));
        }
    }
    // Captions 0 to 3 are the gauge's own entries and 4 is the first one the panel appends. The
    // size is asserted first, because the reads below need five captions.
    ASSERT_GE(captions.size(), 5u);
    EXPECT_EQ(captions[2], L"中間点を均等配置");
    EXPECT_EQ(captions[4], L"オプション");

    // Without a target the gauge shows none.
    edit().setFocusObject(nullptr);
    EXPECT_FALSE(gauge.object);
}

}  // namespace
