/*
 * Draws through Media::RenderTargetWindow and Media::RenderTarget and checks the result pixel by
 * pixel against the coordinate rules the drawing calls keep. The fixture makes a 40 by 30 pixel
 * window for the running test; paint() opens a draw scope, whitens the area and runs the test's
 * lambda. Pixels are read back from the window's surface after paint() has returned, so the draw
 * has ended by then. Clip scopes move the origin and limit the area, and the draw depth on the
 * root target ties nested scopes into one draw. The last test leaves the window out and uses a
 * bare target on a surface that fails at the end of drawing.
 */
#include "core/Log.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "platform/draw/Surface.h"
#include "platform/draw/WindowTarget.h"
#include "platform/text/QtTextFormat.h"
#include "platform/ui/GuiApplication.h"
#include "StyleSettings.h"
#include "UiEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace render_target_test {

namespace {

using Platform::Draw::Color;
using Platform::Draw::SolidColorBrush;

// The initialiser registers the environment before main() runs, so its set-up comes ahead of the
// first test. GoogleTest takes ownership of the pointer and deletes it; nothing here may do so.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TestSupport::UiEnvironment);

// Pixels are 0xAARRGGBB. White and red differ in the green and blue bytes, which is why coverage()
// can read the low byte: blue falls from 255 to 0 as red covers the white.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;

class RenderTargetTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every TEST_F, so size, origin and draw depth left by one
    // test do not reach the next.
    void SetUp() override
    {
        window.createRenderTarget(nullptr);
        window.resize(40, 30);
    }

    // Paints white, then the drawing, in one window draw.
    template <class F>
    void paint(F&& draw)
    {
        // The scope closes when paint() returns. Callers compare pixels after that, when the
        // surface is no longer drawing.
        Media::RenderTarget::DrawScope scope(window);
        // Wipes what an earlier call left. Tests that paint in a loop depend on this to start each
        // case from white.
        window.fillArea(&white);
        draw();
    }

    std::uint32_t pixel(int x, int y) { return window.target->getPixel(x, y); }
    // Red coverage of a pixel painted red over white: 0 white, 255 red.
    int coverage(int x, int y) { return 255 - static_cast<int>(pixel(x, y) & 0xFF); }

    Media::RenderTargetWindow window;
    SolidColorBrush white{Color{1, 1, 1, 1}};
    SolidColorBrush red{Color{1, 0, 0, 1}};
};

TEST_F(RenderTargetTest, WindowAreaIsThePixelSize)
{
    EXPECT_EQ(window.areaWidth, 40);
    EXPECT_EQ(window.areaHeight, 30);
    EXPECT_EQ(window.root, &window);
}

TEST_F(RenderTargetTest, AreaFollowsTheWindowSize)
{
    // Resizes the platform target directly instead of the Media window, so the area can only be
    // right if the size change is passed back to it.
    window.getWindowTarget()->resize(64, 48);
    EXPECT_EQ(window.areaWidth, 64);
    EXPECT_EQ(window.areaHeight, 48);
    {
        Media::RenderTarget::DrawScope scope(window);
        EXPECT_EQ(window.target->getPixelWidth(), 64);
    }
}

TEST_F(RenderTargetTest, RectangleStrokesExactlyTheOutermostPixels)
{
    // A stroke of width 1 on a 10 by 10 rectangle must fill the outermost ring inside the
    // rectangle, columns and rows 0 to 9, with no blending into neighbours.
    paint([&] { window.drawRectangle(0, 0, 10, 10, &red, 1, nullptr); });
    int edges = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool edge = x < 10 && y < 10 && (x == 0 || y == 0 || x == 9 || y == 9);
            edges += edge ? 1 : 0;
            EXPECT_EQ(pixel(x, y), edge ? kRed : kWhite) << x << "," << y;
        }
    }
    // The ring has 4 * 10 - 4 = 36 pixels, as the corners belong to two sides. This guards the
    // edge expression above, not the drawing.
    EXPECT_EQ(edges, 36);
}

TEST_F(RenderTargetTest, LineRunsThroughPixelCentresWithFlatCaps)
{
    // Integer coordinates name pixel centres, so the line runs from x = 0.5 to x = 9.5 at height
    // 5.5. Flat caps stop it there: pixels 1 to 8 are full, while 0 and 9 are half covered, about
    // 128 of 255.
    paint([&] { window.drawLine(0, 5, 9, 5, &red, 1, nullptr); });
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (y == 5 && x >= 1 && x <= 8) {
                EXPECT_EQ(pixel(x, y), kRed) << x;
            } else if (y == 5 && (x == 0 || x == 9)) {
                EXPECT_NEAR(coverage(x, y), 128, 2) << x;
            } else {
                EXPECT_EQ(pixel(x, y), kWhite) << x << "," << y;
            }
        }
    }
}

// Table of the operations' pixel conventions under a moved origin.
TEST_F(RenderTargetTest, OriginMovesEveryOperation)
{
    // One row per operation. The draw uses coordinates local to the clip scope, whereas the two
    // pixels to check are in window coordinates, that is, with (10, 5) added.
    struct Case {
        const char* name;
        std::function<void(Media::RenderTarget&, SolidColorBrush&)> draw;
        int x, y;          // a pixel that must turn red
        int outX, outY;    // its neighbour that must stay white
    };
    // With the origin at (10, 5), the filled rectangle covers columns 10 and 11, the outline has
    // its far corner at (13, 8) and leaves (12, 7) empty, and the line fills column 10. The circle
    // of diameter 3 is centred on pixel (12, 7) and spans x = 11 to 14, so column 14 is the first
    // one it misses.
    const std::vector<Case> cases = {
        {"fillRectangle", [](auto& t, auto& b) { t.fillRectangle(0, 0, 2, 2, &b); }, 11, 6, 12, 7},
        {"drawRectangle", [](auto& t, auto& b) { t.drawRectangle(0, 0, 4, 4, &b, 1, nullptr); }, 13, 8, 12, 7},
        {"drawLine", [](auto& t, auto& b) { t.drawLine(0, 0, 0, 4, &b, 1, nullptr); }, 10, 7, 11, 7},
        {"fillCircle", [](auto& t, auto& b) { t.fillCircle(2, 2, 3, &b); }, 12, 7, 14, 7},
    };
    for (const auto& c : cases) {
        paint([&] {
            Media::RenderTarget::ClipScope clip(window, 10, 5, 30, 25, true);
            c.draw(window, red);
        });
        EXPECT_EQ(pixel(c.x, c.y), kRed) << c.name;
        EXPECT_EQ(pixel(c.outX, c.outY), kWhite) << c.name;
    }
}

TEST_F(RenderTargetTest, CircleIsSymmetricAboutThePixelCentre)
{
    // The third argument is a diameter. The centre is the middle of pixel 10, at 10.5, so the
    // right edge lies at 10.5 + 3.5 = 14.0: column 13 is touched and column 14 is not.
    paint([&] { window.fillCircle(10, 10, 7, &red); });
    EXPECT_EQ(pixel(10, 10), kRed);
    for (int dy = -5; dy <= 5; ++dy) {
        for (int dx = -5; dx <= 5; ++dx) {
            const int c = coverage(10 + dx, 10 + dy);
            EXPECT_NEAR(c, coverage(10 - dx, 10 + dy), 1) << dx << "," << dy;
            EXPECT_NEAR(c, coverage(10 + dx, 10 - dy), 1) << dx << "," << dy;
            // Swapping dx and dy mirrors across the diagonal; with the two flips above, this
            // covers all eight octants.
            EXPECT_NEAR(c, coverage(10 + dy, 10 + dx), 1) << dx << "," << dy;
        }
    }
    EXPECT_GT(coverage(13, 10), 0);  // radius 3.5 reaches into the fourth pixel
    EXPECT_EQ(coverage(14, 10), 0);
}

// Smallest period p with coverage[x] == coverage[x + p] along a row.
int dashPeriod(const std::vector<int>& row)
{
    // Trying shifts in rising order makes the first match the smallest period. Stopping at half
    // the row leaves at least half of it to compare; the 36 values used below allow shifts up to
    // 17, enough for the longest expected period of 12. An even row gives 1, and 0 means that no
    // shift fitted.
    for (std::size_t p = 1; p < row.size() / 2; ++p) {
        bool same = true;
        for (std::size_t x = 0; x + p < row.size(); ++x) {
            // Differences of up to 2 count as equal, to allow for rounding in antialiased edges.
            if (std::abs(row[x] - row[x + p]) > 2) {
                same = false;
                break;
            }
        }
        if (same) {
            return static_cast<int>(p);
        }
    }
    return 0;
}

TEST_F(RenderTargetTest, DashPeriodsFollowTheStrokeWidth)
{
    // Declared before the resource service so that the settings outlive it: locals are destroyed
    // in reverse order.
    TestSupport::StyleSettings settings("[Font]\r\nControl=12\r\n");
    System::Singleton<Resource::ResourceService> holder;
    Resource::ResourceService* resource = System::Singleton<Resource::ResourceService>::getInstance();
    struct Case {
        Platform::Draw::StrokeStyle* style;
        int width;
        int period;
    };
    // Dash lengths are in units of the stroke width. The dot style repeats every 6 widths and the
    // dash style every 4, so doubling the width gives 12 and 8 pixels.
    const std::vector<Case> cases = {
        {resource->strokeStyles.dotStyle.createResource(), 1, 6},
        {resource->strokeStyles.dashStyle.createResource(), 1, 4},
        {resource->strokeStyles.dotStyle.createResource(), 2, 12},
        {resource->strokeStyles.dashStyle.createResource(), 2, 8},
    };
    for (const auto& c : cases) {
        paint([&] { window.drawLine(0, 10, 39, 10, &red, c.width, c.style); });
        std::vector<int> row;
        // Skip the first pixels, where the line starts half a pixel in.
        for (int x = 2; x < 38; ++x) {
            row.push_back(coverage(x, 10));
        }
        EXPECT_EQ(dashPeriod(row), c.period) << "width " << c.width;
        // The row must hold both near-solid dashes and near-white gaps; a faint ripple with the
        // right period would not pass.
        EXPECT_GT(*std::max_element(row.begin(), row.end()), 200);
        EXPECT_LT(*std::min_element(row.begin(), row.end()), 50);
    }
}

TEST_F(RenderTargetTest, NothingOutsideAClipScopeChanges)
{
    // The edges are given as passed to the scope. areaLeft and areaTop hold where that corner
    // should land in the window: the relative case adds (2, 1) to the outer (4, 3) and gets (6,
    // 4).
    struct Case {
        int left, top, right, bottom;
        bool absolute;
        int areaLeft, areaTop;  // the window-pixel corner of the clip
    };
    // The relative case nests inside an absolute scope at (4, 3).
    const std::vector<Case> cases = {{5, 5, 15, 12, true, 5, 5}, {2, 1, 9, 7, false, 6, 4}};
    for (const auto& c : cases) {
        paint([&] {
            Media::RenderTarget::ClipScope outer(window, 4, 3, 36, 28, true);
            Media::RenderTarget::ClipScope clip(window, c.left, c.top, c.right, c.bottom, c.absolute);
            EXPECT_EQ(window.originX, c.areaLeft);
            EXPECT_EQ(window.originY, c.areaTop);
            // Far larger than the window from any of the origins used, so the clip alone decides
            // where red stops.
            window.fillRectangle(-100, -100, 100, 100, &red);
        });
        // Right and bottom are exclusive: edges 5 and 15 give ten columns, 5 to 14.
        const int w = c.right - c.left;
        const int h = c.bottom - c.top;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= c.areaLeft && x < c.areaLeft + w && y >= c.areaTop && y < c.areaTop + h;
                EXPECT_EQ(pixel(x, y), inside ? kRed : kWhite) << x << "," << y;
            }
        }
    }
    // With the scopes closed, the area and origin must be back at the values of the whole window.
    EXPECT_EQ(window.areaWidth, 40);
    EXPECT_EQ(window.originX, 0);
}

TEST_F(RenderTargetTest, ClipScopeOverTheWholeAreaPushesNoClip)
{
    paint([&] {
        // The clip equals the full area at origin (0, 0), so neither the area nor the origin has
        // anything to change.
        Media::RenderTarget::ClipScope clip(window, 0, 0, 40, 30, true);
        EXPECT_EQ(window.originX, 0);
        Media::RenderTarget::ClipScope inner(window, 5, 5, 20, 20, true);
        {
            // Equal to the current area: only the origin moves, so drawing can leave the area.
            Media::RenderTarget::ClipScope same(window, 5, 5, 20, 20, true);
            EXPECT_EQ(window.originX, 5);
        }
        // The innermost scope has closed and the one at (5, 5) is in force again, so local (0, 0)
        // must still land on window pixel (5, 5).
        window.fillRectangle(0, 0, 1, 1, &red);
    });
    EXPECT_EQ(pixel(5, 5), kRed);
}

TEST_F(RenderTargetTest, NestedScopesShareOneWindowDraw)
{
    Media::RenderTarget panel;
    // Placing the panel makes the window its root. The surface and the draw depth are then used
    // through that root, which the counts below show.
    panel.placeOn(window);
    EXPECT_EQ(panel.root, &window);
    {
        Media::RenderTarget::DrawScope outer(window);
        EXPECT_TRUE(window.target->isDrawing());
        {
            Media::RenderTarget::ClipScope inner(panel, 0, 0, 10, 10, true);
            // A clip scope also opens a draw. Opened on the panel it raises the count on the root
            // from 1 to 2 and leaves the panel's own at 0.
            EXPECT_EQ(window.drawDepth, 2);
            EXPECT_EQ(panel.drawDepth, 0);
        }
        // Leaving the inner scope just lowers the count. The surface must keep drawing until the
        // count reaches 0, or the outer scope's remaining calls would fall outside a draw.
        EXPECT_EQ(window.drawDepth, 1);
        EXPECT_TRUE(window.target->isDrawing());
    }
    EXPECT_EQ(window.drawDepth, 0);
    EXPECT_FALSE(window.target->isDrawing());
}

TEST_F(RenderTargetTest, GradientRunsFromLeftToRight)
{
    Platform::Draw::LinearGradientBrush gradient(Color{1, 0, 0, 1}, Color{0, 0, 1, 1});
    paint([&] { window.fillRectHorizontalGradient(0, 0, 40, 10, &gradient); });
    // Red sits in bits 16 to 23 and blue in the low byte, so the left column must be nearly pure
    // red and the right one nearly pure blue.
    EXPECT_GT((pixel(0, 5) >> 16) & 0xFF, 240u);
    EXPECT_GT(pixel(39, 5) & 0xFF, 240u);
    // The fill sets the brush's end points itself: the axis runs at half the height, 10 / 2 = 5,
    // and ends at the right edge, 40. A brush shared between fills therefore carries the points of
    // the last one.
    EXPECT_FLOAT_EQ(gradient.getStartPoint().y, 5.0f);
    EXPECT_FLOAT_EQ(gradient.getEndPoint().x, 40.0f);
}

TEST_F(RenderTargetTest, PathWithOnePointDrawsNothingAndTriangleFills)
{
    const Platform::Draw::PointF one[] = {{5, 5}};
    const Platform::Draw::PointF triangle[] = {{0, 0}, {20, 0}, {0, 20}};
    paint([&] {
        window.drawPath(one, 1, &red, 1.0f, nullptr);
        window.fillPath(triangle, &red);
    });
    // The triangle holds the points with x + y below 20: (5, 5) is inside, while (15, 15) and (30,
    // 5) are beyond the slanted side.
    EXPECT_EQ(pixel(5, 5), kRed);
    EXPECT_EQ(pixel(15, 15), kWhite);
    EXPECT_EQ(pixel(30, 5), kWhite);
}

TEST_F(RenderTargetTest, WidgetShowsTheImage)
{
    paint([&] {
        // The wide stroke and the circle bring in partly covered edges, so the comparison also
        // covers blended colours.
        window.drawRectangle(2, 2, 30, 20, &red, 3, nullptr);
        window.fillCircle(20, 10, 9, &red);
    });
    const auto grabbed = window.getWindowTarget()->grabWidget();
    // The sizes are asserted first because the loop indexes both pictures with the same
    // coordinates.
    ASSERT_EQ(grabbed->getWidth(), 40);
    ASSERT_EQ(grabbed->getHeight(), 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            EXPECT_EQ(grabbed->getPixel(x, y), pixel(x, y)) << x << "," << y;
        }
    }
}

TEST_F(RenderTargetTest, TextStaysInsideItsLayoutRectangle)
{
    TestSupport::StyleSettings settings;
    // The format is handed over by address and must stay alive through both paints.
    Platform::Text::QtTextFormat format(L"DejaVu Sans Mono", 14.0f);
    SolidColorBrush black(Color{0, 0, 0, 1});
    struct Case {
        int width;
        int right;  // first column that must stay white
    };
    // The text starts at 2 + 3 = 5 in the window. Width 6 must stop it before column 5 + 6 = 11;
    // width 0 sets no limit of its own, so the clip edge at 30 ends it.
    for (const Case& c : {Case{0, 30}, Case{6, 11}}) {
        paint([&] {
            Media::RenderTarget::ClipScope clip(window, 2, 2, 30, 28, true);
            window.drawText(L"WWWWWWWWWWWWWWWWWWWWWWWW", &format, &black, 3, 2, c.width, 0);
        });
        int inked = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (pixel(x, y) != kWhite) {
                    ++inked;
                    EXPECT_GE(x, 5);
                    EXPECT_LT(x, c.right) << "width " << c.width;
                    EXPECT_GE(y, 4);
                }
            }
        }
        // Without some ink, the bounds above would hold trivially for a blank picture.
        EXPECT_GT(inked, 10);
    }
}

TEST_F(RenderTargetTest, IconPartsScaleWithTheirBox)
{
    TestSupport::StyleSettings settings;
    System::Singleton<Resource::ResourceService> holder;
    // Icon parts are given as fractions of the box. With a box of 20 at (10, 5) the triangle has
    // its corners at (10, 5), (20, 5) and (10, 15), and the rectangle runs from (20, 15) to (30,
    // 25). The line's last value is its thickness, 0.1 * 20 = 2 pixels.
    const std::array<Platform::Draw::PointF, 3> triangle = {{{0, 0}, {0.5f, 0}, {0, 0.5f}}};
    const std::vector<Platform::Draw::RectF> rectangles = {{0.5f, 0.5f, 1.0f, 1.0f}};
    const std::vector<Media::IconLine> lines = {{0.75f, 0.0f, 0.75f, 0.5f, 0.1f}};
    Media::Icon icon;
    // The icon keeps addresses, not copies, so the three containers must live until drawIcon() has
    // returned.
    icon.triangle = &triangle;
    icon.rectangles = &rectangles;
    icon.lines = &lines;
    paint([&] {
        Media::RenderTarget::ClipScope clip(window, 10, 5, 40, 30, true);
        window.drawIcon(&icon, 0, 0, 20, 20, &red);
    });
    EXPECT_EQ(pixel(11, 6), kRed);   // triangle corner
    // Eight pixels right and eight down from the box corner: 8 + 8 exceeds the triangle's leg of
    // 10, so this lies past its slanted side.
    EXPECT_EQ(pixel(18, 13), kWhite);
    EXPECT_EQ(pixel(25, 20), kRed);  // rectangle
    EXPECT_EQ(pixel(30, 25), kWhite);
    EXPECT_EQ(pixel(24, 10), kRed);  // line at x = 25, two pixels wide
    EXPECT_EQ(pixel(25, 10), kRed);
    EXPECT_EQ(pixel(27, 10), kWhite);
}

// A surface whose image cannot be painted, so its end of drawing fails.
class BrokenSurface final : public Platform::Draw::Surface {
    void prepareImage() override {}
};

TEST(RenderTargetEndDraw, FailureRaisesUnlessAnotherErrorUnwinds)
{
    // Declared before the target that points at it, so the surface is still there when the target
    // is destroyed.
    BrokenSurface surface;
    Media::RenderTarget target;
    target.target = &surface;

    bool raised = false;
    try {
        // The body is empty: the error comes out of the scope's destructor when it ends the draw.
        // That destructor must therefore be allowed to throw, as a noexcept one would end the
        // process.
        Media::RenderTarget::DrawScope scope(target);
    } catch (const std::runtime_error& e) {
        raised = true;
        EXPECT_NE(std::string(e.what()).find("target->EndDraw"), std::string::npos);
    }
    EXPECT_TRUE(raised);
    // The depth must drop to 0 even though ending the draw failed; otherwise the next scope would
    // take itself for a nested one and skip the begin and end.
    EXPECT_EQ(target.drawDepth, 0);

    std::vector<std::string> lines;
    // The handler is global and the replacement captures a local by reference, so the saved one
    // has to be put back before the test returns.
    const System::Log::Handler saved = System::Log::handler;
    System::Log::handler = [&](const System::Log::Type* type, const char*, const char* message) {
        if (type == &System::Log::ERROR) {
            lines.emplace_back(message);
        }
    };
    try {
        Media::RenderTarget::ClipScope scope(target, 0, 0, 5, 5, true);
        // The scope now closes while this exception unwinds the stack. A second exception leaving
        // the destructor would call std::terminate, so the failed end of drawing has to go to the
        // log and the first error must arrive unchanged.
        throw std::logic_error("first");
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    System::Log::handler = saved;
    EXPECT_EQ(target.drawDepth, 0);
    // Asserted, not just expected, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("EndDraw"), std::string::npos);
}

}  // namespace

}  // namespace render_target_test
