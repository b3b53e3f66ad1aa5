#include "window/WindowControl.h"
#include "window/WindowControlRenderTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "platform/draw/Brush.h"
#include "platform/draw/Surface.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"
#include "QtApplication.h"

namespace window_control_test {

namespace {

using Window::WindowControl;
using Window::WindowControlList;
using Window::WindowRect;

std::string show(const WindowRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

struct Layout {
    std::int32_t x, y, width, height;
};

// Records its moves into a shared log.
class Control final : public WindowControl {
public:
    Control(WindowControlList* list, Layout s, std::vector<const Control*>* moves = nullptr)
        : WindowControl(list, s.x, s.y, s.width, s.height), moves_(moves)
    {
    }
    Control(Control* parent, Layout s, std::vector<const Control*>* moves = nullptr)
        : WindowControl(parent, s.x, s.y, s.width, s.height), moves_(moves)
    {
    }
    void procPaint() override {}
    void procMove() override
    {
        if (moves_) {
            moves_->push_back(this);
        }
    }

private:
    std::vector<const Control*>* moves_;
};

// A panel's area at (10, 20), 200 x 100, which also clips its list.
struct Panel {
    WindowRect area{10, 20, 200, 100};
    WindowControlList list{nullptr, &area, &area, 200};
};

TEST(WindowControlLayout, RectanglesFromTheLayoutNumbers)
{
    struct Case {
        const char* name;
        std::int32_t scrollX, scrollY;
        std::optional<Layout> parent;  // the control then lies inside this parent
        Layout layout;
        WindowRect full, clipped;
    };
    const std::vector<Case> cases = {
        {"negative x counts from the right edge", 0, 0, {}, {-30, 0, 30, 0}, {180, 20, 30, 100}, {180, 20, 30, 100}},
        {"size 0 or less stretches to the far edge", 0, 0, {}, {5, 5, 0, -5}, {15, 25, 195, 90}, {15, 25, 195, 90}},
        {"whole reference", 0, 0, {}, {0, 0, 0, 0}, {10, 20, 200, 100}, {10, 20, 200, 100}},
        {"negative y counts from the bottom edge", 0, 0, {}, {-30, -10, 0, 0}, {180, 110, 30, 10}, {180, 110, 30, 10}},
        {"end left of the start gives an empty control", 0, 0, {}, {150, 0, -100, 10}, {160, 20, 0, 10},
         {160, 20, 0, 10}},
        {"end above the start likewise", 0, 0, {}, {0, 90, 10, -50}, {10, 110, 10, 0}, {10, 110, 10, 0}},
        {"beyond the right edge is clipped", 0, 0, {}, {190, 0, 50, 10}, {200, 20, 50, 10}, {200, 20, 10, 10}},
        {"wholly outside is clipped to nothing", 0, 0, {}, {250, 0, 20, 10}, {260, 20, 20, 10}, {210, 20, 0, 10}},
        {"before the left edge is clipped", 0, 0, {}, {-250, 0, 60, 10}, {-40, 20, 60, 10}, {10, 20, 10, 10}},
        {"scroll moves the reference, not the clip", 30, 50, {}, {0, 0, 50, 80}, {-20, -30, 50, 80},
         {10, 20, 20, 30}},
        {"child inside its parent's full rectangle", 0, 0, Layout{20, 10, 100, 50}, {-10, 5, 0, 10},
         {120, 35, 10, 10}, {120, 35, 10, 10}},
        {"child beyond its parent is clipped to it", 0, 0, Layout{20, 10, 100, 50}, {80, 30, 60, 40},
         {110, 60, 60, 40}, {110, 60, 20, 20}},
        // The parent reaches out of the panel: the child follows the parent's full rectangle
        // but is clipped to the parent's clipped one.
        {"child of a clipped parent", 0, 0, Layout{150, 60, 100, 100}, {10, 10, 80, 80}, {170, 90, 80, 80},
         {170, 90, 40, 30}},
    };
    for (const auto& c : cases) {
        Panel panel;
        panel.list.scrollX = c.scrollX;
        panel.list.scrollY = c.scrollY;
        panel.list.updateRect();
        std::unique_ptr<Control> parent;
        std::unique_ptr<Control> control;
        if (c.parent) {
            parent = std::make_unique<Control>(&panel.list, *c.parent);
            control = std::make_unique<Control>(parent.get(), c.layout);
        } else {
            control = std::make_unique<Control>(&panel.list, c.layout);
        }
        EXPECT_EQ(show(control->fullRect), show(c.full)) << c.name;
        EXPECT_EQ(show(control->clippedRect), show(c.clipped)) << c.name;
        // The dispatcher hit-tests the clipped rectangle.
        EXPECT_EQ(control->rect, &control->clippedRect) << c.name;
        EXPECT_GE(control->fullRect.width, 0) << c.name;
        EXPECT_GE(control->fullRect.height, 0) << c.name;
    }
}

TEST(WindowControlLayout, ListRelaysOutParentsBeforeChildren)
{
    Panel panel;
    std::vector<const Control*> moves;
    Control header(&panel.list, {0, 0, 0, 22}, &moves);
    Control body(&panel.list, {0, 22, 0, 0}, &moves);
    Control corner(&body, {-20, -20, 20, 20}, &moves);
    Control cornerMark(&corner, {5, 5, 0, -5}, &moves);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(header.depth, 201);
    EXPECT_EQ(corner.depth, 202);
    EXPECT_EQ(cornerMark.depth, 203);
    EXPECT_EQ(panel.list.controls, (std::vector<WindowControl*>{&header, &body, &corner, &cornerMark}));

    // The panel grows and moves; every control follows in one pass.
    panel.area = WindowRect{0, 0, 300, 150};
    panel.list.updateRect();
    EXPECT_EQ(moves, (std::vector<const Control*>{&header, &body, &corner, &cornerMark}));
    EXPECT_EQ(show(header.fullRect), show(WindowRect{0, 0, 300, 22}));
    EXPECT_EQ(show(body.fullRect), show(WindowRect{0, 22, 300, 128}));
    EXPECT_EQ(show(corner.fullRect), show(WindowRect{280, 130, 20, 20}));
    EXPECT_EQ(show(cornerMark.fullRect), show(WindowRect{285, 135, 15, 10}));

    // Shrinking below the body hides it and everything inside it.
    panel.area = WindowRect{0, 0, 300, 22};
    panel.list.updateRect();
    EXPECT_EQ(body.clippedRect.height, 0);
    EXPECT_EQ(corner.clippedRect.height, 0);
    EXPECT_EQ(cornerMark.clippedRect.height, 0);
}

TEST(WindowControlLayout, RemovingFromTheMiddleKeepsTheOrder)
{
    System::Singleton<Window::MouseCursor> cursor;
    auto& dispatcher = *System::Singleton<Window::MouseCursor>::getInstance();
    Panel panel;
    Control first(&panel.list, {0, 0, 10, 10});
    auto second = std::make_unique<Control>(&panel.list, Layout{10, 0, 10, 10});
    Control third(&panel.list, {20, 0, 10, 10});
    Control fourth(&panel.list, {30, 0, 10, 10});
    const WindowControl* gone = second.get();
    second.reset();
    EXPECT_EQ(panel.list.controls, (std::vector<WindowControl*>{&first, &third, &fourth}));
    const auto& registered = dispatcher.getMouseList();
    EXPECT_EQ(std::count(registered.begin(), registered.end(), gone), 0);
    EXPECT_EQ(std::count(registered.begin(), registered.end(), &third), 1);
}

TEST(WindowControlHit, ChildIsHitOnlyInsideItsParentsClippedRectangle)
{
    TestSupport::ensureQtApplication();
    System::Singleton<Window::MouseCursor> cursor;
    auto& dispatcher = *System::Singleton<Window::MouseCursor>::getInstance();
    Platform::Ui::Window hostWindow;
    Media::RenderTargetWindow host;
    host.createRenderTarget(&hostWindow);
    WindowRect area{0, 0, 100, 60};
    WindowControlList list(&host, &area, &area, 200);
    Control parent(&list, {10, 10, 20, 20});
    // Reaches 20 pixels right of its parent: full (20, 15, 30, 10), clipped (20, 15, 10, 10).
    Control child(&parent, {10, 5, 30, 10});
    // Wholly outside its parent: nothing of it is visible.
    Control hidden(&parent, {40, 0, 10, 10});
    struct Case {
        int x, y;
        const WindowControl* expected;
    };
    const std::vector<Case> cases = {
        {25, 20, &child},   // inside both: the deeper one
        {20, 15, &child},   // left and top edges count
        {29, 24, &child},   // the parent's last pixel
        {12, 12, &parent},  // the parent alone
        {30, 20, nullptr},  // the parent's right edge does not count, nor the child beyond it
        {45, 20, nullptr},  // inside the child's full rectangle only
        {55, 12, nullptr},  // inside the hidden control's full rectangle only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dispatcher.hitTest(&hostWindow, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

// Paints its full rectangle in its own brush, the way widgets paint: a draw clipped to the
// clipped rectangle with the origin at the full rectangle's corner.
class Swatch final : public Window::WindowControlRenderTarget {
public:
    Swatch(WindowControlList* list, Layout s, Platform::Draw::Color color)
        : WindowControlRenderTarget(list, s.x, s.y, s.width, s.height), brush(color)
    {
    }
    Swatch(Swatch* parent, Layout s, Platform::Draw::Color color)
        : WindowControlRenderTarget(parent, s.x, s.y, s.width, s.height), brush(color)
    {
    }
    void procPaint() override
    {
        const WindowRect& c = clippedRect;
        Media::RenderTarget::ClipScope clip(*this, c.x, c.y, c.x + c.width, c.y + c.height, true);
        originX = fullRect.x;
        originY = fullRect.y;
        depthSeen = root->drawDepth;
        fillRectangle(0, 0, static_cast<float>(fullRect.width), static_cast<float>(fullRect.height), &brush);
    }

    Platform::Draw::SolidColorBrush brush;
    std::int32_t depthSeen = 0;
};

TEST(WindowControlRenderTarget, ControlsDrawOnTheirWindowWithinTheirParent)
{
    TestSupport::ensureQtApplication();
    Platform::Ui::Window hostWindow;
    Media::RenderTargetWindow host;
    host.createRenderTarget(&hostWindow);
    host.resize(60, 40);
    WindowRect area{0, 0, 60, 40};
    WindowControlList list(&host, &area, &area, 200);
    Swatch parent(&list, {10, 10, 20, 20}, {1, 0, 0, 1});
    // Reaches 20 pixels right of its parent.
    Swatch child(&parent, {10, 5, 30, 10}, {0, 0, 1, 1});

    EXPECT_EQ(parent.window, &hostWindow);
    EXPECT_EQ(child.window, &hostWindow);
    EXPECT_EQ(child.brushes, &host.brushes);
    EXPECT_EQ(child.images, &host.images);
    {
        Media::RenderTarget::DrawScope scope(host);
        Platform::Draw::SolidColorBrush white({1, 1, 1, 1});
        host.fillArea(&white);
        for (WindowControl* control : list.controls) {
            control->procPaint();
        }
    }
    // One draw of the window, nested by each control.
    EXPECT_EQ(parent.depthSeen, 2);
    EXPECT_EQ(host.drawDepth, 0);
    struct Probe {
        int x, y;
        std::uint32_t pixel;
    };
    const std::vector<Probe> probes = {
        {12, 12, 0xFFFF0000u},  // parent only
        {25, 20, 0xFF0000FFu},  // child inside the parent
        {29, 24, 0xFF0000FFu},  // child at the parent's last pixel
        {30, 20, 0xFFFFFFFFu},  // child beyond the parent: not drawn
        {45, 20, 0xFFFFFFFFu},
        {5, 5, 0xFFFFFFFFu},
    };
    for (const auto& p : probes) {
        EXPECT_EQ(host.target->getPixel(p.x, p.y), p.pixel) << p.x << "," << p.y;
    }
}

}  // namespace

}  // namespace window_control_test
