#pragma once

// Test support for the drawn widgets: the real window service, dispatcher and style
// resources, a control list over the main window's client area, input sent through the
// dispatcher as the toolkit delivers it, and screenshots compared with pictures drawn from
// the rectangles and style colours a widget should show.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/resource/ResourceService.h"
#include "window/MouseCursor.h"
#include "window/WindowControl.h"
#include "window/WindowService.h"

#include <QColor>
#include <QImage>
#include <QRect>

namespace ServiceWidgetTest {

class ServiceWidgetFixture : public testing::Test {
public:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    Window::WindowService& service() { return *System::Singleton<Window::WindowService>::getInstance(); }
    Window::MouseCursor& cursor() { return *System::Singleton<Window::MouseCursor>::getInstance(); }
    Window::WindowControlList& list() { return *list_; }

    // Input at client pixels of the main window.
    void move(int x, int y);
    void press(int x, int y);
    void release(int x, int y);
    void click(int x, int y);
    // Positive: away from the user.
    void wheel(int x, int y, int delta);
    // The pointer rests where it last moved.
    void hover();

    // Fills the client area with the underlay, paints the control inside one draw of the
    // window, then takes the client area's picture.
    QImage paintAndGrab(Window::WindowControl& control);
    static constexpr QRgb kUnderlay = 0xFFFF00FFu;
    // The client area's picture as it is now.
    QImage grab();

    // A colour of the shipped style's "Color" section (the first of a list).
    QColor style(const std::string& key) const;
    // The colour a translucent style colour shows over an opaque one.
    QColor over(const std::string& key, const std::string& below) const;

    // Pixels of the area whose colour differs from every colour the expected picture has
    // within one pixel of them, and does not lie between those colours (an edge blend).
    // Pixels of the mask are skipped (text).
    static int mismatches(const QImage& actual, const QImage& expected, const QRect& area,
                          const QRect& mask = QRect());
    // The box of the pixels inside the area whose colour is near the given one; null when none.
    static QRect boxOf(const QImage& picture, const QRect& area, const QColor& colour, int tolerance = 40);

    // The dispatcher's clock in milliseconds (double clicks, wheel latching).
    std::uint64_t tick = 100000;

    // Client area size.
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 300;

private:
    void mouse(int type, int button, int x, int y);
    int menuTop() const;

    // The loop's timers, as the program wires them.
    System::ScopedHooks<System::CoreHooks> hooks_{System::coreHooks()};
    struct Installed {
        Installed();
        ~Installed();
        std::filesystem::path folder;
    };
    std::unique_ptr<Installed> installed_;
    std::unique_ptr<System::Singleton<Setting::SettingService>> settings_;
    std::unique_ptr<System::Singleton<Window::MouseCursor>> cursor_;
    std::unique_ptr<System::Singleton<Event::EventService>> events_;
    std::unique_ptr<System::Singleton<Resource::ResourceService>> resources_;
    std::unique_ptr<System::Singleton<Window::WindowService>> windows_;
    std::map<std::string, QColor> colours_;
    Window::WindowRect area_{0, 0, kWidth, kHeight};
    std::unique_ptr<Window::WindowControlList> list_;
};

}  // namespace ServiceWidgetTest
