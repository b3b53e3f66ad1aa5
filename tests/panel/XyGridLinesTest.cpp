/*
 * Checks the grid and guide lines of the preview at three levels: the line items added to an
 * anchor list, the grid settings read from a scene's view, and the pixels painted on the canvas.
 * The expected places are worked out separately in frame pixels, while the lines found are
 * converted back from the -1 to 1 range of the list. Both sides are sorted, so they compare one by
 * one whatever order the lines were added in. The painting test uses the same expected places to
 * predict how bright each pixel column is.
 */
#include "panel/preview/XyGridLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "panel/preview/PreviewControl.h"
#include "panel/preview/PreviewVideoControl.h"
#include "platform/draw/Bitmap.h"
#include "platform/image/BitmapPixels.h"
#include "project/SceneView.h"
#include "render/AnchorList.h"

namespace {

using Component::XyGrid;

// The lines a frame should show, in frame pixels from its left (top) edge, by a rule of
// their own: every multiple of the spacing away from the centre that stays in the frame, and
// each guide counted from its edge while it lies in the frame.
std::vector<double> gridExpected(std::int32_t spacing, std::int32_t size, const std::vector<std::int32_t>& guides)
{
    std::vector<double> places;
    // A spacing below 8 gives no lines at all, which also covers zero and negative values; guides
    // are still added.
    if (spacing >= 8) {
        // The range is wider than needed, since a spacing of at least 8 leaves the frame long
        // before m reaches size. For size 320 and spacing 8 only m from -20 to 20 passes the test,
        // which makes 41 lines.
        for (std::int32_t m = -size; m <= size; ++m) {
            // The centre of an odd size lies on a half pixel: 321 gives 160.5, and the lines run
            // from 0.5 to 320.5.
            const double at = size / 2.0 + static_cast<double>(m) * spacing;
            // Both edges count as inside, so spacing 160 in a width of 320 gives 0, 160 and 320.
            if (at >= 0.0 && at <= size) {
                places.push_back(at);
            }
        }
    }
    for (const std::int32_t guide : guides) {
        // A negative guide counts back from the far edge: in 320 pixels, -20 lies at 300, while
        // -321 lies at -1 and is dropped. A guide that falls on a grid line is kept as a second
        // entry.
        const double at = guide >= 0 ? guide : size + guide;
        if (at >= 0.0 && at <= size) {
            places.push_back(at);
        }
    }
    std::sort(places.begin(), places.end());
    return places;
}

struct GridFound {
    std::vector<double> columns;
    std::vector<double> rows;
};

// The list's lines in frame pixels, each checked to be a display-only grid line across the frame.
GridFound gridFound(const Anchor::AnchorList& list, std::int32_t width, std::int32_t height, const std::string& name)
{
    GridFound found;
    for (const Anchor::AnchorItem& item : list.getItems()) {
        EXPECT_EQ(item.kind, 14) << name;
        EXPECT_EQ(item.flags, 0x4000000u) << name;
        EXPECT_TRUE(item.object.expired() && item.effect.expired()) << name;
        EXPECT_EQ(item.line.size(), 2u) << name;
        // The size check above does not stop the function, so this keeps the two index reads below
        // within the line.
        if (item.line.size() != 2) {
            continue;
        }
        // The ends carry a w, and the positions are x / w and y / w.
        const auto& a = item.line[0];
        const auto& b = item.line[1];
        EXPECT_FALSE(Anchor::AnchorList::isBehind(a)) << name;
        // Objects snap to the line through its two ends.
        EXPECT_EQ(item.snapPoints.size(), 2u) << name;
        if (item.snapPoints.size() == 2) {
            EXPECT_EQ(item.snapPoints[0].x, a.x / a.w) << name;
            EXPECT_EQ(item.snapPoints[0].y, a.y / a.w) << name;
            EXPECT_EQ(item.snapPoints[1].x, b.x / b.w) << name;
            EXPECT_EQ(item.snapPoints[1].y, b.y / b.w) << name;
        }
        // Equal x means a column, which has to reach from bottom to top; otherwise the line must
        // be a row reaching from side to side.
        if (a.x == b.x) {
            EXPECT_EQ(std::min(a.y, b.y), -1.0f) << name;
            EXPECT_EQ(std::max(a.y, b.y), 1.0f) << name;
            // Maps -1 to 0 and 1 to the full width, so x = 0 in a frame of 320 lands at 160.
            found.columns.push_back((a.x / a.w + 1.0) * width / 2.0);
        } else {
            EXPECT_EQ(a.y, b.y) << name;
            EXPECT_EQ(std::min(a.x, b.x), -1.0f) << name;
            EXPECT_EQ(std::max(a.x, b.x), 1.0f) << name;
            // The vertical axis points up while rows count down, so y = 1 is row 0 and y = -1 is
            // the full height.
            found.rows.push_back((1.0 - a.y / a.w) * height / 2.0);
        }
    }
    std::sort(found.columns.begin(), found.columns.end());
    std::sort(found.rows.begin(), found.rows.end());
    return found;
}

void gridExpectPlaces(const std::vector<double>& found, const std::vector<double>& expected, const std::string& name)
{
    // A failed ASSERT leaves this helper only, not the test that called it, and it keeps the loop
    // from reading past the shorter list.
    ASSERT_EQ(found.size(), expected.size()) << name;
    for (std::size_t i = 0; i < found.size(); ++i) {
        // The tolerance allows for the rounding on the way to the -1 to 1 range and back.
        EXPECT_NEAR(found[i], expected[i], 1e-3) << name << " line " << i;
    }
}

TEST(XyGridLines, LinesThroughTheCentreOnceTheirMirrorsAndGuides)
{
    struct Case {
        const char* name;
        std::int32_t width, height, gx, gy;
        std::vector<std::int32_t> guidesX, guidesY;
        std::size_t columns, rows;
    };
    // Spacing 200 leaves just the centre, as 160 - 200 and 160 + 200 both fall outside. In the
    // guide case spacing 7 draws nothing, so only guides count: 0, 100, 300 and 320 remain of the
    // six columns, 30 and 210 of the four rows.
    const std::vector<Case> cases = {
        {"width and height 8", 320, 240, 8, 8, {}, {}, 41, 31},
        {"width 7 draws no columns", 320, 240, 7, 8, {}, {}, 0, 31},
        {"height 7 draws no rows", 320, 240, 8, 7, {}, {}, 41, 0},
        {"the default 200: the centre only", 320, 240, 200, 200, {}, {}, 1, 1},
        {"the edges are inside", 320, 240, 160, 120, {}, {}, 3, 3},
        {"an odd width", 321, 241, 8, 8, {}, {}, 41, 31},
        {"no spacing at all", 320, 240, 0, -8, {}, {}, 0, 0},
        {"guides from either edge; outside ones dropped", 320, 240, 7, 7, {0, 100, -20, 321, -321, 320},
         {30, -30, 500, -241}, 4, 2},
        {"an empty frame", 0, 0, 8, 8, {5}, {5}, 0, 0},
    };
    for (const Case& c : cases) {
        Anchor::AnchorList list;
        XyGrid grid;
        grid.width = c.gx;
        grid.height = c.gy;
        grid.guidesX = c.guidesX;
        grid.guidesY = c.guidesY;
        Component::addXyGridLines(list, grid, c.width, c.height);
        const GridFound found = gridFound(list, c.width, c.height, c.name);
        EXPECT_EQ(found.columns.size(), c.columns) << c.name;
        EXPECT_EQ(found.rows.size(), c.rows) << c.name;
        // For a size of 0 the rule in gridExpected would still accept the centre at 0, whereas no
        // line is wanted there, so an empty frame is checked by its counts alone.
        if (c.width > 0) {
            gridExpectPlaces(found.columns, gridExpected(c.gx, c.width, c.guidesX), c.name);
            gridExpectPlaces(found.rows, gridExpected(c.gy, c.height, c.guidesY), c.name);
        }
    }
}

TEST(XyGridLines, TheGridComesFromTheScenesView)
{
    Edit::SceneView view;
    // Width and height differ, as do the two guide lists, so swapped axes would show.
    view.gridWidth = 16;
    view.gridHeight = 9;
    view.gridX = {4, -4};
    view.gridY = {7};
    const XyGrid grid = XyGrid::of(view);
    EXPECT_EQ(grid.width, 16);
    EXPECT_EQ(grid.height, 9);
    EXPECT_EQ(grid.guidesX, (std::vector<std::int32_t>{4, -4}));
    EXPECT_EQ(grid.guidesY, (std::vector<std::int32_t>{7}));
}

// The preview canvas draws the lines over its frame in "GridLine", one pixel wide: each
// column shows the colour by the share of the line that covers it.
class XyGridPaintTest : public ServiceWidgetTest::ServiceWidgetFixture {};

TEST_F(XyGridPaintTest, TheCanvasDrawsTheLinesOverTheFrame)
{
    // The control is given this variable's address, so it is declared first and outlives the
    // control.
    std::int32_t zoom = 100;
    Component::PreviewControl control(&zoom, &list(), 0, 0, kWidth, kHeight);
    // An opaque black frame leaves any grey in the grabbed image to the lines alone.
    const std::vector<std::uint32_t> black(320 * 240, 0xff000000u);
    control.setBitmap(Platform::Image::createBitmap(black.data(), 320, 240, 320 * 4,
                                                    Platform::Image::PixelLayout::PremultipliedBgra));
    // The frame lies 1:1 in the middle of the canvas.
    const float left = (kWidth - 320) / 2.0f;
    const float top = (kHeight - 240) / 2.0f;
    const QColor line = style("GridLine");
    // The grey expected under full cover is alpha times 255, which is what a white line gives over
    // black.
    const int full = qRound(line.alphaF() * 255.0);
    for (const std::int32_t spacing : {8, 7, 12}) {
        control.canvas->anchors.clear();
        XyGrid grid;
        grid.width = spacing;
        // A height of 7 draws no rows, so the pixel row sampled below crosses columns only.
        grid.height = 7;
        Component::addXyGridLines(control.canvas->anchors, grid, 320, 240);
        // As a new frame's list is installed: placed at once, drawn where it was placed.
        control.canvas->layoutAnchors();
        const QImage shown = paintAndGrab(control);
        const std::vector<double> places = gridExpected(spacing, 320, {});
        int lit = 0;
        for (int x = static_cast<int>(left); x < static_cast<int>(left) + 320; ++x) {
            double cover = 0.0;
            for (const double at : places) {
                const double centre = left + at;
                // Adds the overlap of the pixel from x to x + 1 with a line reaching half a pixel
                // to each side of its centre. A centre on a pixel boundary gives half the cover to
                // both neighbours.
                cover += std::max(0.0, std::min<double>(x + 1, centre + 0.5) - std::max<double>(x, centre - 0.5));
            }
            const int expected = qRound(std::min(cover, 1.0) * full);
            const int value = qGray(shown.pixel(x, static_cast<int>(top) + 100));
            EXPECT_NEAR(value, expected, 3) << "spacing " << spacing << " column " << x;
            lit += value > 0 ? 1 : 0;
        }
        // Guards against an image that is black throughout: spacings 8 and 12 must light some
        // column, and 7 must light none.
        EXPECT_EQ(lit > 0, spacing >= 8) << spacing;
    }
}

}  // namespace
