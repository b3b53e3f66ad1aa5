#include "window/widget/TitleHeaderControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PanelWidgetFixture.h"
#include "window/PopupMenu.h"
#include "window/widget/WidgetIcon.h"

namespace title_header_control_test {

namespace {

using Control::TitleHeaderControl;
using WidgetTest::Expected;
using WidgetTest::mismatches;
namespace Rgb = WidgetTest::Rgb;

std::string show(const Window::WindowRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

class TitleHeaderControlTest : public PanelWidgetTest::PanelWidgetFixture {
public:
    // A rectangle given from the panel's top-left corner.
    std::string at(const Window::WindowRect& r)
    {
        return show({r.x - panel->rectangle.x, r.y - panel->rectangle.y, r.width, r.height});
    }
};

TEST_F(TitleHeaderControlTest, HeaderAndButtonSlots)
{
    ASSERT_EQ(Setting::Metric::titleHeaderHeight, 22);
    makePanel(false);
    TitleHeaderControl& header = add<TitleHeaderControl>(L"ログ表示");
    const int w = panel->rectangle.width;
    ASSERT_GT(w, 200);
    EXPECT_EQ(at(header.fullRect), show({0, 0, w, 24}));
    EXPECT_EQ(at(header.menuButton.fullRect), show({2, 2, 20, 20}));
    EXPECT_EQ(at(header.closeButton.fullRect), show({w - 24, 2, 20, 20}));

    // Each added button takes the next 24-pixel slot left of the close button.
    struct Slot {
        int added;
        std::vector<int> lefts;  // of the buttons in the order added
    };
    const std::vector<Slot> cases = {
        {1, {w - 48}},
        {2, {w - 48, w - 72}},
        {3, {w - 48, w - 72, w - 96}},
    };
    for (const Slot& slot : cases) {
        while (header.buttonCount < slot.added) {
            header.addIconButton(&Control::getCloseIcon());
        }
        ASSERT_EQ(header.buttons.size(), slot.lefts.size());
        for (std::size_t i = 0; i < slot.lefts.size(); ++i) {
            EXPECT_EQ(at(header.buttons[i]->fullRect), show({slot.lefts[i], 2, 20, 20}))
                << slot.added << " added, button " << i;
        }
    }
    // The panel changes size: everything follows.
    panel->rectangle.width = w - 100;
    panel->procMove();
    EXPECT_EQ(at(header.closeButton.fullRect), show({w - 124, 2, 20, 20}));
    EXPECT_EQ(at(header.buttons[2]->fullRect), show({w - 196, 2, 20, 20}));
    // The header itself takes no input: the panel lies under it.
    EXPECT_EQ(cursor().hitTest(&hostWindow(), panel->rectangle.x + 100, panel->rectangle.y + 10), panel.get());
}

// A floating panel has no header unless it keeps it; a kept header lies on top, as docked.
TEST_F(TitleHeaderControlTest, FloatingPanelHasNoHeaderUnlessKept)
{
    for (const bool keep : {false, true}) {
        makePanel(true, 1);
        ASSERT_TRUE(panel->isFloating());
        TitleHeaderControl& header = add<TitleHeaderControl>(L"ログ表示", keep);
        for (Window::WindowControl* control :
             std::vector<Window::WindowControl*>{&header, &header.menuButton, &header.closeButton}) {
            EXPECT_EQ(control->visible, keep ? 1 : 0) << keep;
            EXPECT_EQ(control->fullRect.width > 0, keep) << keep;
        }
        if (keep) {
            EXPECT_EQ(at(header.fullRect), show({0, 0, kWidth, 24}));
            EXPECT_EQ(at(header.closeButton.fullRect), show({kWidth - 24, 2, 20, 20}));
        }
        // A kept header's menu button takes the click; else the panel lies there.
        Window::WindowMouse* const there = keep ? static_cast<Window::WindowMouse*>(&header.menuButton)
                                                : static_cast<Window::WindowMouse*>(panel.get());
        EXPECT_EQ(cursor().hitTest(&hostWindow(), 5, 5), there);
        panel.reset();
    }
}

// The kept header of a floating panel opens the window's own menu below the header, whose dock
// command runs posted, after the click has returned; its close button hides the panel.
TEST_F(TitleHeaderControlTest, KeptFloatingHeaderOpensTheWindowMenuAndDocks)
{
    makePanel(true, 1);
    TitleHeaderControl& header = add<TitleHeaderControl>(L"ログ表示", true);
    bool hooked = false;
    header.menuHook = [&](Window::PopupMenu&) { hooked = true; };
    const Window::WindowRect button = header.menuButton.fullRect;
    int x = button.x;
    int y = header.fullRect.y + header.fullRect.height;
    hostWindow().clientToScreen(x, y);
    const auto popup = readPopup([&] { click(button.x + 10, button.y + 10); }, L"ウィンドウを統合");
    ASSERT_TRUE(popup.opened);
    EXPECT_EQ(popup.captions, (std::vector<std::wstring>{L"ウィンドウを統合"}));
    EXPECT_EQ(popup.position, QPoint(x, y));
    EXPECT_FALSE(hooked);
    EXPECT_EQ(panel->floating, 1);
    runPosted();
    EXPECT_EQ(panel->floating, 0);
    EXPECT_EQ(panel->rebuilds, 1);
    panel.reset();

    makePanel(true, 1);
    TitleHeaderControl& kept = add<TitleHeaderControl>(L"ログ表示", true);
    const Window::WindowRect close = kept.closeButton.fullRect;
    click(close.x + 10, close.y + 10);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->floating, 1);
}

TEST_F(TitleHeaderControlTest, CloseHidesTheShownPanel)
{
    makePanel(false);
    TitleHeaderControl& header = add<TitleHeaderControl>(L"ログ表示");
    const Window::WindowRect close = header.closeButton.fullRect;
    ASSERT_FALSE(panel->isHidden());
    click(close.x + 10, close.y + 10);
    EXPECT_TRUE(panel->isHidden());
    // Already hidden: the click does not show it again.
    header.closeButton.clickCallback(header.closeButton);
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(TitleHeaderControlTest, MenuButtonOffersDetachAndGroupAndTheHooksEntries)
{
    makePanel(false, 1);
    TitleHeaderControl& header = add<TitleHeaderControl>(L"ログ表示");
    bool hooked = false;
    header.menuHook = [&](Window::PopupMenu& menu) {
        hooked = true;
        menu.insertItem(L"ログを消去", [] {});
    };
    const Window::WindowRect button = header.menuButton.fullRect;
    const auto popup = readPopup([&] { click(button.x + 10, button.y + 10); });
    ASSERT_TRUE(popup.opened);
    EXPECT_TRUE(hooked);
    EXPECT_EQ(popup.captions,
              (std::vector<std::wstring>{L"ウィンドウを分離", L"ウィンドウのグループ化", L"ログを消去"}));

    // Grouping from the menu runs the panel's own command.
    readPopup([&] { click(button.x + 10, button.y + 10); }, L"ウィンドウのグループ化");
    EXPECT_NE(panel->group, 0);
}

TEST_F(TitleHeaderControlTest, PanelThatCannotFloatOffersOnlyGrouping)
{
    makePanel(false, 0);
    TitleHeaderControl& header = add<TitleHeaderControl>(L"ログ表示");
    const auto popup = readPopup([&] { header.menuButton.clickCallback(header.menuButton); });
    EXPECT_EQ(popup.captions, (std::vector<std::wstring>{L"ウィンドウのグループ化"}));
}

TEST_F(TitleHeaderControlTest, HeaderOnScreen)
{
    makePanel(false);
    TitleHeaderControl& header = add<TitleHeaderControl>(L"ログ表示");
    header.subText = L"12件";
    header.addIconButton(&Control::getMenuIcon());
    const auto shown = paintAndGrab();
    const int x0 = panel->rectangle.x;
    const int y0 = panel->rectangle.y;
    const int w = panel->rectangle.width;
    Expected expected(shown->getWidth(), shown->getHeight(), Rgb::background);
    expected.rect(x0, y0, x0 + w, y0 + 22, Rgb::titleHeader);
    expected.rect(x0, y0 + 22, x0 + w, y0 + 24, Rgb::background);
    // The icon buttons are bars of text colour on the header colour; their bodies match it.
    const std::vector<Platform::Draw::RectF>& bars = *Control::getMenuIcon().rectangles;
    for (const int left : {x0 + 2, x0 + w - 48}) {
        for (const Platform::Draw::RectF& bar : bars) {
            expected.rect(left + static_cast<int>(bar.left * 20), y0 + 2 + static_cast<int>(bar.top * 20),
                          left + static_cast<int>(bar.right * 20), y0 + 2 + static_cast<int>(bar.bottom * 20),
                          Rgb::text);
        }
    }
    // Outside the texts and the close cross. The title's first glyph may bleed a few pixels left
    // of its pen, so the left area ends with the menu button's slot.
    EXPECT_EQ(mismatches(*shown, expected, x0, y0, x0 + 23, y0 + 30), std::vector<std::string>{});
    EXPECT_EQ(mismatches(*shown, expected, x0 + w - 60, y0, x0 + w - 24, y0 + 30), std::vector<std::string>{});
    EXPECT_EQ(mismatches(*shown, expected, x0, y0 + 22, x0 + w, y0 + 30), std::vector<std::string>{});

    // The title starts at x = 26, in the text colour, and the second text 9 pixels after it.
    std::vector<int> ink;
    for (int x = x0 + 24; x < x0 + w - 60; ++x) {
        for (int y = y0; y < y0 + 22; ++y) {
            const std::uint32_t pixel = shown->getPixel(x, y) & 0xffffffu;
            if (((pixel >> 8) & 0xff) > 0xa0) {
                ink.push_back(x - x0);
                break;
            }
        }
    }
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.front(), 26);
    EXPECT_LE(ink.front(), 29);
    // A gap of at least 9 pixels between the two texts.
    bool gap = false;
    for (std::size_t i = 1; i < ink.size(); ++i) {
        gap = gap || ink[i] - ink[i - 1] >= 9;
    }
    EXPECT_TRUE(gap);
}

TEST_F(TitleHeaderControlTest, LongTitleIsCutAtTheHeadersEdge)
{
    makePanel(false);
    TitleHeaderControl& header = add<TitleHeaderControl>(std::wstring(200, L'長'));
    const int w = panel->rectangle.width;
    // The header ends short of the panel: the title must stop there.
    header.layoutWidth = w / 2;
    panel->controls.updateRect();
    const auto shown = paintAndGrab();
    const int x0 = panel->rectangle.x;
    const int y0 = panel->rectangle.y;
    int last = -1;
    for (int x = x0; x < x0 + w; ++x) {
        for (int y = y0 + 2; y < y0 + 20; ++y) {
            if (((shown->getPixel(x, y) & 0xffffffu) >> 16) > 0xa0) {
                last = x - x0;
                break;
            }
        }
    }
    EXPECT_GT(last, w / 2 - 10);
    EXPECT_LT(last, w / 2);
}

}  // namespace

}  // namespace title_header_control_test
