/*
 * Checks how the preview places a frame in its area, scrolls it, changes its zoom and paints it.
 * The zoom is an integer owned by the fixture and shared with the control by address: 0 means fit
 * to the window, other values are percentages. Tests set it directly or go through the wheel, the
 * menu or the zoom button, then read the result back from it. Asking for the frame rectangle also
 * brings the scroll bars up to date, so the tests do that before they look at the bars or the
 * canvas size.
 */
#include "panel/preview/PreviewControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "panel/preview/PreviewVideoControl.h"
#include "panel/preview/ZoomButtonControl.h"
#include "platform/draw/Bitmap.h"
#include "platform/image/BitmapPixels.h"
#include "platform/ui/Menu.h"
#include "window/PopupMenu.h"

namespace {

using Component::PreviewControl;
using Rect = PreviewControl::FrameRect;
using ServiceWidgetTest::ServiceWidgetFixture;

// The shipped style's "ScrollBarSize".
constexpr std::int32_t kBar = 16;

std::unique_ptr<Platform::Draw::Bitmap> blank(int width, int height)
{
    return std::make_unique<Platform::Draw::Bitmap>(width, height);
}

class PreviewControlTest : public ServiceWidgetFixture {
public:
    // The control keeps the address of zoom, so a later write to the fixture's member reaches it
    // without a call. It must not outlive the fixture.
    std::unique_ptr<PreviewControl> make(std::int32_t width, std::int32_t height)
    {
        return std::make_unique<PreviewControl>(&zoom, &list(), 0, 0, width, height);
    }
    // Lays the control out at a new size, as its panel does.
    static void resize(PreviewControl& control, std::int32_t width, std::int32_t height)
    {
        control.layoutWidth = width;
        control.layoutHeight = height;
        // The new size has to be set before the rectangle is worked out from it, and procMove then
        // lets the control arrange its parts inside that rectangle.
        control.updateRect();
        control.procMove();
    }
    static float centre(const Control::ScrollBarControl& bar)
    {
        // Works in floating point because the middle can fall on a half: a span from 530 to 1474
        // gives 1002.5.
        return static_cast<float>(bar.first + bar.last + 1) / 2.0f;
    }
    std::int32_t zoom = 0;
};

void expectRect(const Rect& actual, const Rect& expected, const std::string& name)
{
    EXPECT_FLOAT_EQ(actual.left, expected.left) << name;
    EXPECT_FLOAT_EQ(actual.top, expected.top) << name;
    EXPECT_FLOAT_EQ(actual.right, expected.right) << name;
    EXPECT_FLOAT_EQ(actual.bottom, expected.bottom) << name;
}

TEST_F(PreviewControlTest, FrameRectangleBarsAndFitZoom)
{
    struct Case {
        const char* name;
        int bitmapWidth, bitmapHeight;  // 0: no bitmap
        std::int32_t width, height, zoom;
        Rect rect;
        bool bars;
        std::int32_t fitZoom;
    };
    // At 100 % a 1920 x 1080 frame overflows a 960 x 600 area; the canvas keeps 944 x 584
    // beside the bars, whose spans start centred: lround(1921 / 2 - 472) = 489 and
    // lround(1081 / 2 - 292) = 249. Across only: lround(641 / 2 - 192) = 129, the height centred.
    const std::vector<Case> cases = {
        {"no bitmap", 0, 0, 960, 600, 0, {0, 0, 0, 0}, false, 100},
        {"fit, wider", 1920, 1080, 960, 600, 0, {0, 30, 960, 570}, false, 50},
        {"fit, taller", 1080, 1920, 960, 600, 0, {311.25f, 0, 648.75f, 600}, false, 31},
        {"100 % overflowing both axes", 1920, 1080, 960, 600, 100, {-489, -249, 1431, 831}, true, 50},
        {"100 % fitting", 320, 240, 960, 600, 100, {320, 180, 640, 420}, false, 250},
        {"50 % fitting one odd pixel", 321, 240, 960, 600, 50, {400, 240, 560.5f, 360}, false, 250},
        {"200 % overflowing only across", 320, 100, 400, 300, 200, {-129, 50, 511, 250}, true, 125},
    };
    for (const Case& c : cases) {
        zoom = c.zoom;
        const auto control = make(c.width, c.height);
        if (c.bitmapWidth > 0) {
            control->setBitmap(blank(c.bitmapWidth, c.bitmapHeight));
        }
        // The fit zoom depends on the frame and the area alone, so it stays at 50 for the large
        // frame even while 100 % is shown. Without a frame it is 100.
        EXPECT_EQ(control->getFitZoom(), c.fitZoom) << c.name;
        // This call comes before the checks on the bars and the canvas, since it also settles
        // whether the bars are needed.
        expectRect(control->getFrameRect(), c.rect, c.name);
        EXPECT_EQ(control->barsShown, c.bars) << c.name;
        EXPECT_EQ(control->horizontalBar.visible != 0, c.bars) << c.name;
        EXPECT_EQ(control->canvas->fullRect.width, c.width - (c.bars ? kBar : 0)) << c.name;
        EXPECT_EQ(control->canvas->fullRect.height, c.height - (c.bars ? kBar : 0)) << c.name;
    }
}

TEST_F(PreviewControlTest, BarsScrollClampHideAndKeepTheirCentreOnResize)
{
    zoom = 100;
    const auto control = make(960, 600);
    control->setBitmap(blank(1920, 1080));
    // The result is dropped: the call is made so that the bars have their range and span before
    // they are read.
    control->getFrameRect();
    ASSERT_TRUE(control->barsShown);
    EXPECT_EQ(control->horizontalBar.minimum, 0);
    EXPECT_EQ(control->horizontalBar.maximum, 1920);
    EXPECT_EQ(control->verticalBar.maximum, 1080);

    // The offsets are the bars' positions, clamped so that the span stays in the range.
    control->scrollTo(100, 50);
    expectRect(control->getFrameRect(), {-100, -50, 1820, 1030}, "scrolled");
    // The view is 944 wide, so the furthest offset across is 1920 - 944 = 976. The negative offset
    // is raised to 0.
    control->scrollTo(5000, -10);
    expectRect(control->getFrameRect(), {-976, 0, 944, 1080}, "clamped");

    // A middle-button drag pans from where it started, the other way round.
    control->scrollTo(500, 200);
    control->onMButtonDown(10, 10);
    // The drag is given as the distance from the press, not as a position: 500 + 30 = 530 across
    // and 200 - 20 = 180 down.
    control->onMouseDrag(-30, 20);
    expectRect(control->getFrameRect(), {-530, -180, 1390, 900}, "panned");

    // A resize keeps the point at the centre of the view.
    const float before = centre(control->horizontalBar);
    resize(*control, 800, 600);
    EXPECT_EQ(control->canvas->fullRect.width, 800 - kBar);
    EXPECT_EQ(control->horizontalBar.last - control->horizontalBar.first, 800 - kBar);
    // The bar's positions are whole numbers, so halving the new span may move the centre by up to
    // one.
    EXPECT_NEAR(centre(control->horizontalBar), before, 1.0f);

    // Zooming out until the frame fits hides the bars again; the canvas fills the control.
    control->setZoom(40);
    expectRect(control->getFrameRect(), {16, 84, 784, 516}, "fits again");
    EXPECT_FALSE(control->barsShown);
    EXPECT_EQ(control->canvas->fullRect.width, 800);
    EXPECT_EQ(control->horizontalBar.visible, 0);
}

TEST_F(PreviewControlTest, WheelZoomWalksTheStepTable)
{
    // The wheel goes to the next step in its direction, even from a value between two steps: 60
    // goes up to 75 or down to 50. A delta of 0 counts as up. Values beyond the table are brought
    // to its end, so 9 turned down becomes 10 and 5000 turned up becomes 4000.
    struct Case {
        std::int32_t start;
        std::int32_t delta;
        std::int32_t result;
    };
    // Fitting 1920 x 1080 into 960 x 600 is 50 %.
    const std::vector<Case> cases = {
        {0, 120, 75}, {0, -120, 30}, {60, 120, 75}, {60, -120, 50}, {50, 0, 75},
        {4000, 120, 4000}, {10, -120, 10}, {9, -120, 10}, {5000, 120, 4000}, {75, -120, 50},
    };
    const auto control = make(960, 600);
    control->setBitmap(blank(1920, 1080));
    for (const Case& c : cases) {
        zoom = c.start;
        control->zoomByWheel(c.delta);
        EXPECT_EQ(zoom, c.result) << c.start << " by " << c.delta;
    }
}

TEST_F(PreviewControlTest, ZoomMenuReadsThePreviewZoomSetting)
{
    struct Case {
        const char* value;
        std::vector<std::wstring> captions;
        int checked;  // position with the radio mark, -1 none
    };
    const auto control = make(400, 300);
    zoom = 100;
    // A reference to the live setting, which the menu reads each time it is filled. The text is
    // kept so that it can be put back at the end.
    auto& setting = System::Singleton<Setting::SettingService>::getInstance()->system.config.getValue("PreviewZoom");
    const std::string shipped = setting.text;
    // Empty and negative entries are left out, so ",50,-3,100" gives two items. 0 is captioned as
    // the window size. The mark goes to the item that equals the current zoom of 100, and a list
    // without 100 has none.
    const std::vector<Case> cases = {
        {"0,50,100,200", {L"WindowSize", L"50%", L"100%", L"200%"}, 2},
        {",50,-3,100", {L"50%", L"100%"}, 1},
        {"150", {L"150%"}, -1},
    };
    for (const Case& c : cases) {
        setting.text = c.value;
        Window::PopupMenu menu;
        control->insertZoomMenu(menu);
        ASSERT_EQ(Platform::Ui::itemCount(menu.menu), static_cast<int>(c.captions.size())) << c.value;
        for (int i = 0; i < static_cast<int>(c.captions.size()); ++i) {
            EXPECT_EQ(Platform::Ui::positionText(menu.menu, i), c.captions[static_cast<std::size_t>(i)]) << c.value;
            const std::int32_t id = Platform::Ui::positionCommand(menu.menu, i);
            // Exactly one position may carry the mark; with checked at -1 this expects none.
            EXPECT_EQ(Platform::Ui::isItemChecked(menu.menu, id), i == c.checked) << c.value << " " << i;
        }
    }
    // Choosing an item stores its value.
    setting.text = "0,50";
    {
        Window::PopupMenu menu;
        control->insertZoomMenu(menu);
        // The menu keeps an action for each command number. Running the first one directly does
        // what choosing the item would, and turns the zoom from 100 to 0.
        menu.commands.at(Platform::Ui::positionCommand(menu.menu, 0))();
        EXPECT_EQ(zoom, 0);
    }
    setting.text = "50,x";
    Window::PopupMenu menu;
    try {
        // An entry that is no number must throw, and the message has to hold both the complaint
        // and the function that raised it. Reaching the next line means that nothing was thrown.
        control->insertZoomMenu(menu);
        ADD_FAILURE() << "no error for x";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("ini file parameter invalid format(int)."), std::string::npos) << what;
        EXPECT_NE(what.find("System::IniFile::VALUE::toInt"), std::string::npos) << what;
    }
    setting.text = shipped;
}

TEST_F(PreviewControlTest, ZoomButtonDragsFromTheZoomOrTheFit)
{
    struct Case {
        std::int32_t start;
        std::int32_t dy;
        std::int32_t result;
    };
    // Two pixels of drag make one step of 1 %, upwards to enlarge. The result is rounded to the
    // nearest whole number and kept from 10 to 4000: 10 dragged down by 40 would be about 8.2 and
    // stays at 10.
    const std::vector<Case> cases = {
        {100, -1, 100},   // dy / 2 = 0 changes nothing
        {100, -2, 101},
        {100, 2, 99},
        {10, 40, 10},     // clamped at the least zoom
        {4000, -200, 4000},
        {200, -20, 221},  // 200 x 1.01^10 = 220.9
        {200, 20, 181},   // 200 / 1.01^10 = 181.06
        {100, -3, 101},   // toward zero: -3 / 2 = -1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Component::ZoomButtonControl::dragZoom(c.start, c.dy), c.result) << c.start << " by " << c.dy;
    }
    EXPECT_EQ(Component::ZoomButtonControl::zoomText(0), L"WindowSize");
    EXPECT_EQ(Component::ZoomButtonControl::zoomText(150), L"150%");

    // Fitting (0) starts from the fit zoom: 50 for 1920 x 1080 in 960 x 600.
    const auto control = make(960, 600);
    control->setBitmap(blank(1920, 1080));
    zoom = 0;
    // Declared after the control it points to, so it is destroyed first.
    Component::ZoomButtonControl button(control.get(), control.get(), 0, 0, 10, 10);
    button.onLButtonDown(1, 1);
    // One step up from the fit zoom: 50 x 1.01 = 50.5, rounded to 51.
    button.onMouseDrag(0, -2);
    EXPECT_EQ(zoom, 51);
    // Back at the press point the zoom is 50 again, because each drag event is worked out from the
    // zoom at the press and not from the last result. It is now a fixed 50, no longer 0.
    button.onMouseDrag(0, 0);
    EXPECT_EQ(zoom, 50);
    // A right drag scrolls.
    zoom = 100;
    // Lays the bars out for the new zoom first, so that scrollTo has a range to clamp to.
    control->getFrameRect();
    control->scrollTo(100, 100);
    button.onRButtonDown(1, 1);
    // The frame follows the pointer, so the offsets move against it: 100 + 10 = 110 and 100 - 20 =
    // 80.
    button.onMouseDrag(-10, 20);
    EXPECT_EQ(control->horizontalBar.first, 110);
    EXPECT_EQ(control->verticalBar.first, 80);
}

// Two columns of 2 x 1 pixels: red then blue.
std::unique_ptr<Platform::Draw::Bitmap> redBlue()
{
    // The pixels are opaque, so their premultiplied values are the plain colours. The stride is 4
    // pixels of 4 bytes.
    const std::vector<std::uint32_t> pixels = {0xffff0000u, 0xffff0000u, 0xff0000ffu, 0xff0000ffu,
                                               0xffff0000u, 0xffff0000u, 0xff0000ffu, 0xff0000ffu};
    return Platform::Image::createBitmap(pixels.data(), 4, 2, 4 * 4, Platform::Image::PixelLayout::PremultipliedBgra);
}

TEST_F(PreviewControlTest, CanvasDrawsBlocksAtFullZoomAndAveragesWhenShrinking)
{
    const QColor outside = style("OutsideDisplay");
    zoom = 0;
    const auto control = make(40, 40);
    // Without a frame, or with an empty one, only the outside colour.
    for (const int size : {-1, 0}) {
        if (size == 0) {
            control->setBitmap(blank(0, 0));
        }
        const QImage shown = paintAndGrab(*control);
        EXPECT_EQ(QColor(shown.pixel(20, 20)), outside) << size;
        EXPECT_EQ(control->canvas->framePaintCount, 0) << size;
    }

    // 400 %: 16 x 8 pixels of exact colour at (12, 16), the columns meeting sharply.
    control->setBitmap(redBlue());
    zoom = 400;
    QImage shown = paintAndGrab(*control);
    EXPECT_EQ(control->canvas->framePaintCount, 1);
    EXPECT_EQ(shown.pixel(12, 16), 0xffff0000u);
    // The last red pixel: the red half covers x 12 to 19 and the rows run from 16 to 23, so a
    // blurred edge would show here or at x 20.
    EXPECT_EQ(shown.pixel(19, 23), 0xffff0000u);
    EXPECT_EQ(shown.pixel(20, 16), 0xff0000ffu);
    EXPECT_EQ(QColor(shown.pixel(11, 16)), outside);

    // 50 %: the 4 x 2 frame shrinks to 2 x 1 at (19, 19), one pixel per colour.
    zoom = 50;
    shown = paintAndGrab(*control);
    EXPECT_EQ(shown.pixel(19, 19), 0xffff0000u);
    EXPECT_EQ(shown.pixel(20, 19), 0xff0000ffu);

    // 25 %: the 4 x 2 frame shrinks to one pixel at (19, 20) that averages both colours.
    zoom = 25;
    shown = paintAndGrab(*control);
    const QColor mixed(shown.pixel(19, 20));
    // An even mix of 255 and 0 is 127.5. Picking just one source pixel would give 255 or 0, far
    // outside the tolerance, which is there for rounding.
    EXPECT_NEAR(mixed.red(), 128, 2);
    EXPECT_NEAR(mixed.blue(), 128, 2);
}

}  // namespace
