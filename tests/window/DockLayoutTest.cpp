#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "DockFixture.h"
#include "QtApplication.h"
#include "core/Text.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Screen.h"
#include "window/PopupMenu.h"
#include "window/LayoutDock.h"
#include "window/WindowGroupTab.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

using DockTest::Panel;
using DockTest::PanelInfo;
using Window::WindowRect;

std::string show(const WindowRect& r)
{
    std::ostringstream text;
    text << "(" << r.x << "," << r.y << "," << r.width << "," << r.height << ")";
    return text.str();
}

class DockLayoutTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void addEditorPanels()
    {
        for (const PanelInfo& info : DockTest::editorPanels()) {
            services.add(info);
        }
    }

    std::vector<Window::WindowClient*> visibleDocked()
    {
        std::vector<Window::WindowClient*> shown;
        for (Window::WindowClient* c : services.windows().dock.docked) {
            if (!c->isHidden()) {
                shown.push_back(c);
            }
        }
        return shown;
    }

    // No two shown docked panels (tab strips included) share a pixel; all lie in
    // the layout area; hidden panels sit at the hidden place.
    void expectSoundLayout(const std::string& step)
    {
        Window::WindowService& service = services.windows();
        const std::int32_t s = Window::WindowService::separatorSize();
        const std::int32_t right = service.layoutWidth - s + 1;
        const std::int32_t bottom = service.layoutHeight - s;
        std::vector<std::pair<WindowRect, std::wstring>> boxes;
        for (Window::WindowClient* c : services.windows().dock.registeredClients()) {
            if (c->isHidden()) {
                EXPECT_EQ(show(c->rectangle), show({0x10000, 0x10000, 0, 0})) << step;
                continue;
            }
            if (c->isFloating()) {
                continue;
            }
            WindowRect box = c->rectangle;
            box.y -= c->getTabHeight();
            box.height += c->getTabHeight();
            EXPECT_GE(box.x, 1) << step;
            EXPECT_GE(box.y, 0) << step;
            EXPECT_LE(box.x + box.width, right) << step;
            EXPECT_LE(box.y + box.height, bottom) << step;
            for (const auto& [other, name] : boxes) {
                const bool apart = box.x + box.width <= other.x || other.x + other.width <= box.x ||
                                   box.y + box.height <= other.y || other.y + other.height <= box.y;
                EXPECT_TRUE(apart) << step << ": " << show(box) << " over " << show(other);
            }
            boxes.emplace_back(box, c->name);
        }
    }

    DockTest::Services services;
};

struct PlacementCase {
    const char* name;
    // Panels shown (by name) beyond the default ones, and hidden ones.
    std::vector<std::wstring> show;
    std::vector<std::wstring> hide;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::pair<std::wstring, WindowRect>> expected;
};

// Pixel rectangles of placements at the two usual client sizes. The layout is
// one separator wider than the client and ends at the footer (24 px). The shown
// panels of an area share its band in proportion to their sizes: by default the
// object list takes 0.3 / 0.7 of the right column, since the colour panel is hidden.
TEST_F(DockLayoutTest, PlacementsGiveTheseRectangles)
{
    const std::vector<PlacementCase> cases = {
        {"default 1280x720",
         {},
         {},
         1280,
         720,
         {{L"メディアエクスプローラー:1", {1, 0, 251, 485}},
          {L"シーンリスト", {1, 490, 251, 206}},
          {L"オブジェクトリスト", {1027, 0, 252, 295}},
          {L"オブジェクト設定", {1027, 300, 252, 396}},
          {L"プレビュー編集", {257, 0, 765, 485}},
          {L"レイヤー編集", {257, 490, 765, 206}}}},
        {"default 1920x1080",
         {},
         {},
         1920,
         1080,
         {{L"メディアエクスプローラー:1", {1, 0, 379, 737}},
          {L"シーンリスト", {1, 742, 379, 314}},
          {L"オブジェクトリスト", {1539, 0, 380, 449}},
          {L"オブジェクト設定", {1539, 454, 380, 602}},
          {L"プレビュー編集", {385, 0, 1149, 737}},
          {L"レイヤー編集", {385, 742, 1149, 314}}}},
        // The explorer's space goes to the scene list below it.
        {"explorer hidden",
         {},
         {L"メディアエクスプローラー:1"},
         1280,
         720,
         {{L"メディアエクスプローラー:1", {0x10000, 0x10000, 0, 0}}, {L"シーンリスト", {1, 0, 251, 696}}}},
        // Without the right column, the width is shared out again in proportion:
        // the left column takes 0.2 / (0.2 + 0.6) of it.
        {"right column hidden",
         {},
         {L"オブジェクトリスト", L"オブジェクト設定"},
         1280,
         720,
         {{L"シーンリスト", {1, 490, 315, 206}},
          {L"プレビュー編集", {321, 0, 958, 485}},
          {L"レイヤー編集", {321, 490, 958, 206}}}},
        // A shown bottom panel takes half of the timeline's band.
        {"time control beside the timeline",
         {L"時間制御編集"},
         {},
         1280,
         720,
         {{L"レイヤー編集", {257, 490, 380, 206}}, {L"時間制御編集", {642, 490, 380, 206}}}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        services.reset();
        addEditorPanels();
        for (const std::wstring& name : c.hide) {
            services.panel(name).hide = 1;
        }
        services.layoutAt(c.width, c.height);
        for (const std::wstring& name : c.show) {
            services.windows().toggleClientVisible(&services.panel(name));
        }
        services.layoutAt(c.width, c.height);
        for (const auto& [name, rect] : c.expected) {
            EXPECT_EQ(show(services.panel(name).rectangle), show(rect));
        }
        expectSoundLayout(c.name);
    }
}

// A panel shown from the Display menu takes its place in the layout when that leaves the
// timeline its height, its object strip (the panel less its layer headers and scroll bar) and
// every shown panel 100 px each way, and the property panel its height; otherwise it opens in a
// window of its own, inside the screen and not over the timeline. One by one and all after one
// another.
TEST_F(DockLayoutTest, APanelShownFromTheMenuNeverBuriesTheTimeline)
{
    struct Case {
        std::vector<std::wstring> shown;
        std::vector<std::wstring> floating;
        // The client width the case is for; 0 for both.
        std::int32_t width = 0;
    };
    const std::wstring colour = L"色設定", time = L"時間制御編集", text = L"テキスト編集", layer = L"レイヤー設定",
                       log = L"ログ表示", info = L"システム情報";
    const Case cases[] = {
        // The colour panel would take rows of the property panel.
        {{colour}, {colour}},
        {{time}, {}},
        {{layer}, {}},
        {{log}, {log}},
        {{info}, {info}},
        // The bottom band takes two more beside the timeline at 1080p, one at 720p.
        {{colour, time, text, layer, log, info}, {colour, layer, log, info}, 1920},
        {{colour, time, text, layer, log, info}, {colour, text, layer, log, info}, 1280},
    };
    const Platform::Ui::ScreenRect screen = Platform::Ui::virtualScreen(Platform::Ui::screenRects());
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        for (const Case& c : cases) {
            if (c.width != 0 && c.width != width) {
                continue;
            }
            std::wstring name;
            for (const std::wstring& shown : c.shown) {
                name += shown + L" ";
            }
            SCOPED_TRACE(std::to_string(width) + " " + System::wideToUtf8(name));
            services.reset();
            addEditorPanels();
            services.layoutAt(width, height);
            const std::int32_t timeline = services.panel(L"レイヤー編集").rectangle.height;
            const std::int32_t properties = services.panel(L"オブジェクト設定").rectangle.height;
            for (const std::wstring& shown : c.shown) {
                services.windows().togglePanel(&services.panel(shown));
                DockTest::Services::runPosted();
                services.layoutAt(width, height);
            }
            EXPECT_EQ(services.panel(L"レイヤー編集").rectangle.height, timeline);
            EXPECT_GE(services.panel(L"レイヤー編集").rectangle.width - DockTest::kTimelineFixedWidth,
                      Window::DockState::minimumShownSize);
            EXPECT_EQ(services.panel(L"オブジェクト設定").rectangle.height, properties);
            std::vector<std::pair<std::int32_t, std::int32_t>> corners;
            for (const std::wstring& shown : c.shown) {
                Panel& panel = services.panel(shown);
                EXPECT_FALSE(panel.isHidden()) << System::wideToUtf8(shown);
                const bool floats = std::find(c.floating.begin(), c.floating.end(), shown) != c.floating.end();
                ASSERT_EQ(panel.isFloating(), floats) << System::wideToUtf8(shown);
                if (floats) {
                    EXPECT_GE(panel.x, screen.x) << System::wideToUtf8(shown);
                    EXPECT_GE(panel.y, screen.y) << System::wideToUtf8(shown);
                    EXPECT_LE(panel.x + panel.w, screen.x + screen.width) << System::wideToUtf8(shown);
                    EXPECT_LE(panel.y + panel.h, screen.y + screen.height) << System::wideToUtf8(shown);
                    EXPECT_EQ(std::count(corners.begin(), corners.end(), std::pair{panel.x, panel.y}), 0)
                        << System::wideToUtf8(shown) << " opens where another window did";
                    corners.emplace_back(panel.x, panel.y);
                }
            }
            for (Window::WindowClient* shown : visibleDocked()) {
                const std::string shownName = System::wideToUtf8(shown->name);
                EXPECT_GE(shown->rectangle.width, Window::DockState::minimumShownSize) << shownName;
                EXPECT_GE(shown->rectangle.height, Window::DockState::minimumShownSize) << shownName;
            }
            expectSoundLayout(System::wideToUtf8(name));
        }
    }
}

// The text, layer and time panels shown as the editor shows them for an object (Ctrl+E, a
// layer header's "レイヤーを設定", a row's clock icon) dock beside the timeline only while its
// object strip keeps 100 px and its height; closing one gives its room back to the timeline,
// not to the other panels of the band.
TEST_F(DockLayoutTest, ToolPanelsBesideTheTimelineLeaveItsStripRoomAndGiveItBack)
{
    const std::wstring text = L"テキスト編集", layer = L"レイヤー設定", time = L"時間制御編集";
    struct Case {
        std::int32_t width;
        std::int32_t height;
        std::vector<std::wstring> floating;
    };
    for (const Case& c : {Case{1920, 1080, {time}}, Case{1280, 720, {layer, time}}}) {
        SCOPED_TRACE(std::to_string(c.width));
        services.reset();
        addEditorPanels();
        services.layoutAt(c.width, c.height);
        Panel* timeline = &services.panel(L"レイヤー編集");
        const std::int32_t height = timeline->rectangle.height;
        std::vector<std::int32_t> widths{timeline->rectangle.width};
        for (const std::wstring& shown : std::vector{text, layer, time}) {
            services.windows().showPanel(&services.panel(shown));
            DockTest::Services::runPosted();
            services.layoutAt(c.width, c.height);
            const bool floats = std::find(c.floating.begin(), c.floating.end(), shown) != c.floating.end();
            EXPECT_EQ(services.panel(shown).isFloating(), floats) << System::wideToUtf8(shown);
            EXPECT_FALSE(services.panel(shown).isHidden()) << System::wideToUtf8(shown);
            EXPECT_GE(timeline->rectangle.width - DockTest::kTimelineFixedWidth, Window::DockState::minimumShownSize)
                << System::wideToUtf8(shown);
            EXPECT_EQ(timeline->rectangle.height, height) << System::wideToUtf8(shown);
            widths.push_back(timeline->rectangle.width);
        }
        // Closed in the reverse order, each docked panel hands the timeline at least the width it
        // had before that panel was shown.
        const std::vector<std::wstring> order{text, layer, time};
        for (std::size_t i = order.size(); i-- > 0;) {
            const std::wstring& shown = order[i];
            Panel& panel = services.panel(shown);
            const bool docked = !panel.isFloating();
            const std::int32_t others = [&] {
                std::int32_t sum = 0;
                for (Window::WindowClient* each : services.windows().dock.visibleOfArea(Window::AreaBottom)) {
                    sum += each != timeline && each != &panel ? each->rectangle.width : 0;
                }
                return sum;
            }();
            services.windows().toggleClientVisible(&panel);
            services.layoutAt(c.width, c.height);
            EXPECT_TRUE(panel.isHidden()) << System::wideToUtf8(shown);
            if (docked) {
                EXPECT_GE(timeline->rectangle.width, widths[i]) << System::wideToUtf8(shown);
                std::int32_t rest = 0;
                for (Window::WindowClient* each : services.windows().dock.visibleOfArea(Window::AreaBottom)) {
                    rest += each != timeline ? each->rectangle.width : 0;
                }
                // The others keep their widths, give or take the rounding of a pixel each.
                EXPECT_NEAR(rest, others, 2) << System::wideToUtf8(shown);
            }
            expectSoundLayout(System::wideToUtf8(shown));
        }
    }
}

// Windows of their own open inside the screen, in the largest part of the main window no
// panel that keeps its height lies under, each at a step of the cascade of its own.
TEST_F(DockLayoutTest, FloatingPlacesStayOnTheScreenOffTheTimelineAndApart)
{
    using Platform::Ui::ScreenRect;
    const auto overlaps = [](const Platform::Ui::Window::Geometry& g, const ScreenRect& r) {
        return g.x < r.x + r.width && r.x < g.x + g.width && g.y < r.y + r.height && r.y < g.y + g.height;
    };
    struct Case {
        const char* name;
        ScreenRect client;
        ScreenRect screen;
        std::vector<ScreenRect> avoid;
    };
    const ScreenRect fullHd{0, 0, 1920, 1080};
    // The default layout's timeline and property panel at 1080p, below the menu bar.
    const std::vector<ScreenRect> editing{{385, 752, 1152, 304}, {1537, 338, 383, 410}};
    const Case cases[] = {
        {"the client fills the screen", {0, 22, 1920, 1034}, fullHd, editing},
        {"the client reaches past the screen", {-40, 22, 2400, 1300}, fullHd, editing},
        {"nothing to keep clear of", {100, 100, 1000, 700}, fullHd, {}},
        {"a second screen at the right", {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, {{2000, 700, 1100, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScreenRect> taken;
        // The four panels of the centre area at their default band, wider than the screen.
        for (int i = 0; i < 4; ++i) {
            const Platform::Ui::Window::Geometry g =
                Window::WindowService::placeFloating(1923, 309, 0, c.client, c.avoid, c.screen, taken);
            EXPECT_GE(g.x, c.screen.x) << i;
            EXPECT_GE(g.y, c.screen.y) << i;
            EXPECT_LE(g.x + g.width, c.screen.x + c.screen.width) << i;
            EXPECT_LE(g.y + g.height, c.screen.y + c.screen.height) << i;
            EXPECT_GE(g.height, 128) << i;
            for (const ScreenRect& kept : c.avoid) {
                EXPECT_FALSE(overlaps(g, kept)) << i;
            }
            for (const ScreenRect& earlier : taken) {
                EXPECT_FALSE(earlier.x == g.x && earlier.y == g.y) << i << " opens where another window did";
            }
            taken.push_back({g.x, g.y, g.width, g.height});
        }
    }
    // A window that needs more height than its default gets it.
    const Platform::Ui::Window::Geometry tall =
        Window::WindowService::placeFloating(1923, 309, 420, {0, 22, 1920, 1034}, editing, fullHd, {});
    EXPECT_EQ(tall.height, 420);
}

// Window-menu actions in a seeded random order keep the layout sound.
TEST_F(DockLayoutTest, RandomWindowMenuActionsKeepTheLayoutSound)
{
    addEditorPanels();
    services.layoutAt(1280, 720);
    std::mt19937 random(20261214);
    const std::vector<std::int32_t> commands = {
        Window::WindowClient::CommandArea + 0, Window::WindowClient::CommandArea + 1,
        Window::WindowClient::CommandArea + 2, Window::WindowClient::CommandArea + 3,
        Window::WindowClient::CommandArea + 4, Window::WindowClient::CommandMoveFront,
        Window::WindowClient::CommandMoveUp,   Window::WindowClient::CommandMoveDown,
        Window::WindowClient::CommandMoveEnd,  Window::WindowClient::CommandDetach,
        Window::WindowClient::CommandGroup,    Window::WindowClient::CommandClose,
        Window::WindowClient::CommandDock,
    };
    int floated = 0;
    int grouped = 0;
    for (int step = 0; step < 400; ++step) {
        auto it = services.panels.begin();
        std::advance(it, static_cast<long>(random() % services.panels.size()));
        Panel& panel = *it->second;
        const std::int32_t command = commands[random() % commands.size()];
        if (command == Window::WindowClient::CommandDetach && panel.floatable == 0) {
            continue;
        }
        if (panel.isHidden() && command != Window::WindowClient::CommandClose) {
            // A hidden panel's menu is reached through the display menu only: showing it.
            services.windows().toggleClientVisible(&panel);
        } else {
            panel.runWindowCommand(command);
        }
        const std::wstring name = panel.name;
        // A float or dock rebuilds the panel: the reference is gone after this.
        DockTest::Services::runPosted();
        services.layoutAt(1280, 720);
        const Panel& now = services.panel(name);
        floated += now.isFloating() ? 1 : 0;
        grouped += now.group != 0 ? 1 : 0;
        expectSoundLayout("step " + std::to_string(step) + " command " + std::to_string(command));
        if (HasFailure()) {
            break;
        }
    }
    // The run went through floating and grouped states, not only area moves.
    EXPECT_GT(floated, 0);
    EXPECT_GT(grouped, 0);
}

struct SeparatorCase {
    const char* name;
    std::vector<PanelInfo> panels;
    // The panel left of or above the pressed separator, and a point inside it (fractions of the layout).
    std::wstring pressedSide;
    float along;
    std::uint8_t axis;
    std::int32_t drag;  // pixels along the axis
    // Expected normalised edges after the drag: panel, edge, value (or a minimum width when negative).
    std::vector<std::tuple<std::wstring, std::int32_t, float>> edges;
    std::size_t pressedList;
    std::size_t dragListSize;
};

PanelInfo panelAt(const wchar_t* name, float l, float t, float r, float b, std::int32_t area)
{
    return PanelInfo{name, "Window.test." + std::to_string(static_cast<int>(name[0])), {l, t, r, b, area, true}, 1};
}

// Drags through the dispatcher: a press on the separator's gap, then moves.
TEST_F(DockLayoutTest, SeparatorDragsTraceClampAndExchange)
{
    Platform::Ui::DesktopFacts facts;
    facts.dragWidth = 1;
    facts.dragHeight = 1;
    Platform::Ui::setDesktopFactsOverride(facts);
    std::uint64_t tick = 100000;
    System::Singleton<Window::MouseCursor>::getInstance()->setClock([&tick] { return tick; });
    const std::vector<SeparatorCase> cases = {
        // Two panels on the left, one on the right: all three edges move together.
        {"trace",
         {panelAt(L"A", 0.0f, 0.0f, 0.3f, 0.5f, 0), panelAt(L"B", 0.0f, 0.5f, 0.3f, 1.0f, 0),
          panelAt(L"C", 0.3f, 0.0f, 1.0f, 1.0f, 4)},
         L"A",
         0.25f,
         0,
         100,
         {{L"A", Window::EdgeRight, 0.3f + 100.0f / 1283.0f},
          {L"B", Window::EdgeRight, 0.3f + 100.0f / 1283.0f},
          {L"C", Window::EdgeLeft, 0.3f + 100.0f / 1283.0f}},
         3,
         3},
        // Far past the left edge: the left panels keep 24 pixels.
        {"clamp",
         {panelAt(L"A", 0.0f, 0.0f, 0.3f, 0.5f, 0), panelAt(L"B", 0.0f, 0.5f, 0.3f, 1.0f, 0),
          panelAt(L"C", 0.3f, 0.0f, 1.0f, 1.0f, 4)},
         L"A",
         0.25f,
         0,
         -1000,
         {{L"A", Window::EdgeRight, 24.0f / 1283.0f},
          {L"B", Window::EdgeRight, 24.0f / 1283.0f},
          {L"C", Window::EdgeLeft, 24.0f / 1283.0f}},
         3,
         3},
        // A horizontal separator, clamped at the lower panel's bottom.
        {"clamp down",
         {panelAt(L"A", 0.0f, 0.0f, 1.0f, 0.5f, 2), panelAt(L"B", 0.0f, 0.5f, 1.0f, 1.0f, 3)},
         L"A",
         0.5f,
         1,
         1000,
         {{L"A", Window::EdgeBottom, 1.0f - 24.0f / 701.0f}, {L"B", Window::EdgeTop, 1.0f - 24.0f / 701.0f}},
         2,
         2},
        // Past the first panel's left edge, the two of one area change places and
        // the drag goes on at the moved panel's new left edge.
        {"exchange",
         {panelAt(L"A", 0.0f, 0.0f, 0.3f, 1.0f, 3), panelAt(L"B", 0.3f, 0.0f, 0.6f, 1.0f, 3),
          panelAt(L"C", 0.6f, 0.0f, 1.0f, 1.0f, 3)},
         L"B",
         0.5f,
         0,
         -400,
         {{L"C", Window::EdgeLeft, 0.3f},
          {L"C", Window::EdgeRight, 0.6f},
          {L"B", Window::EdgeLeft, 0.6f},
          {L"B", Window::EdgeRight, 1.0f}},
         2,
         2},
    };
    for (const SeparatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        services.reset();
        for (const PanelInfo& p : c.panels) {
            services.add(p);
        }
        Window::WindowService& service = services.windows();
        Platform::Ui::Window& main = *service.getMainWindow();
        main.widget()->resize(1280, 720 + (main.widget()->height() - main.clientHeight()));
        DockTest::Services::runPosted();
        services.layoutAt(1280, 720);
        const std::int32_t top = main.widget()->height() - main.clientHeight();
        const Panel& pressed = services.panel(c.pressedSide);
        // The middle of the gap after the pressed panel.
        const std::int32_t s = Window::WindowService::separatorSize();
        const std::int32_t px = c.axis == 0 ? pressed.rectangle.x + pressed.rectangle.width + s / 2
                                            : static_cast<std::int32_t>(service.layoutWidth * c.along);
        const std::int32_t py = c.axis == 0 ? static_cast<std::int32_t>(service.layoutHeight * c.along)
                                            : pressed.rectangle.y + pressed.rectangle.height + s / 2;
        const auto mouse = [&](QEvent::Type type, std::int32_t x, std::int32_t y) {
            QMouseEvent event(type, QPointF(x, y + top), main.widget()->mapToGlobal(QPointF(x, y + top)),
                              Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(main.widget(), &event);
        };
        mouse(QEvent::MouseMove, px, py);
        mouse(QEvent::MouseButtonPress, px, py);
        ASSERT_TRUE(service.dock.dragging);
        EXPECT_EQ(service.dock.dragList.size(), c.pressedList);
        tick += 1000;
        // In steps, as a hand moves, so the exchange zone is crossed on the way.
        const std::int32_t steps = 20;
        for (std::int32_t i = 1; i <= steps; ++i) {
            const std::int32_t d = c.drag * i / steps;
            mouse(QEvent::MouseMove, c.axis == 0 ? px + d : px, c.axis == 0 ? py : py + d);
        }
        EXPECT_EQ(service.dock.dragList.size(), c.dragListSize);
        mouse(QEvent::MouseButtonRelease, px, py);
        for (const auto& [name, edge, value] : c.edges) {
            EXPECT_NEAR(Window::edgeOf(services.panel(name), edge), value, 2e-4f)
                << std::string(name.begin(), name.end()) << " edge " << edge;
        }
        expectSoundLayout(c.name);
    }
    System::Singleton<Window::MouseCursor>::getInstance()->setClock(nullptr);
    Platform::Ui::setDesktopFactsOverride(std::nullopt);
}

// A group of three: a click on a tab shows that member in the first one's
// place; dragging the shown tab over the third changes their order.
TEST_F(DockLayoutTest, GroupOfThreeSwitchesAndReordersByTabs)
{
    addEditorPanels();
    services.layoutAt(1280, 720);
    Window::WindowService& service = services.windows();
    Panel& list = services.panel(L"オブジェクトリスト");
    Panel& setting = services.panel(L"オブジェクト設定");
    Panel& color = services.panel(L"色設定");
    service.setGroup(&list, true);
    service.toggleClientVisible(&color);
    service.setGroup(&setting, true);
    service.setGroup(&color, true);
    services.layoutAt(1280, 720);
    ASSERT_FALSE(color.isHidden());
    EXPECT_TRUE(list.isHidden());
    EXPECT_TRUE(setting.isHidden());
    ASSERT_NE(color.getTabHolder(), nullptr);
    auto& strip = color.getTabHolder()->control();
    std::vector<Window::WindowClient*> members = strip.members();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0], &list);
    EXPECT_EQ(list.group, 1);
    EXPECT_EQ(setting.group, 2);
    EXPECT_EQ(color.group, 3);
    // The strip: min(panel height / 2, 20) above the panel.
    EXPECT_EQ(strip.fullRect.height, 20);
    EXPECT_EQ(strip.fullRect.y + strip.fullRect.height, color.rectangle.y);
    const WindowRect place = color.rectangle;

    // Showing the first tab's member puts it in the shown member's place.
    strip.onMouseMove(1, 1);
    strip.onLButtonDown(1, 1);
    DockTest::Services::runPosted();
    services.layoutAt(1280, 720);
    EXPECT_FALSE(list.isHidden());
    EXPECT_TRUE(color.isHidden());
    EXPECT_EQ(show(list.rectangle), show(place));

    // Dragging the shown (first) tab over the third slot exchanges their numbers.
    auto& shownStrip = list.getTabHolder()->control();
    const std::int32_t width = shownStrip.fullRect.width;
    shownStrip.onMouseMove(1, 1);
    shownStrip.onMouseDrag(width - 2, 0);
    members = shownStrip.members();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0], &color);
    EXPECT_EQ(members[2], &list);
    EXPECT_EQ(color.group, 1);
    EXPECT_EQ(setting.group, 2);
    EXPECT_EQ(list.group, 3);
    expectSoundLayout("group");
}

// The window menu's move items are greyed at the ends of an area.
TEST_F(DockLayoutTest, MoveItemsAreGreyedAtTheEnds)
{
    addEditorPanels();
    services.layoutAt(1280, 720);
    struct Row {
        std::wstring panel;
        bool front, up, down, end;
    };
    const std::vector<Row> rows = {
        {L"オブジェクトリスト", false, false, true, true},
        {L"オブジェクト設定", true, true, false, false},
        {L"プレビュー編集", false, false, false, false},
    };
    for (const Row& row : rows) {
        Window::PopupMenu menu;
        services.panel(row.panel).createWindowMenu(menu);
        const Platform::Ui::MenuHandle placement = Platform::Ui::subMenuAt(menu.menu, 0);
        // Five areas and a separator come before the move sub-menu.
        const Platform::Ui::MenuHandle move = Platform::Ui::subMenuAt(placement, 6);
        ASSERT_EQ(Platform::Ui::itemCount(move), 4);
        EXPECT_EQ(Platform::Ui::isPositionEnabled(move, 0), row.front);
        EXPECT_EQ(Platform::Ui::isPositionEnabled(move, 1), row.up);
        EXPECT_EQ(Platform::Ui::isPositionEnabled(move, 2), row.down);
        EXPECT_EQ(Platform::Ui::isPositionEnabled(move, 3), row.end);
    }
}

}  // namespace
