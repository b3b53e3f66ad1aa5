/*
 * Builds the surroundings in which a control can take mouse input and be painted, and judges the
 * painted result. The fixture's members first set up hooks and an install folder with test
 * colours; its constructor then creates the services, the window, the drawing host and last the
 * control list, which rests on the others. A test adds controls to the list, sends mouse events,
 * calls paintAll and then grab, and gives the bitmap and an Expected picture to mismatches.
 * Members die in reverse order of declaration, so their order in the class matters.
 */
#pragma once

// Test support for the drawn widgets: a window of the program's class whose messages pass the
// real dispatcher, its drawing target, a control list over its client area, and a style whose
// colours tell the states apart. Input goes in as toolkit events, as the desktop sends them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/Brush.h"
#include "platform/draw/WindowTarget.h"
#include "platform/image/BitmapPixels.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/WaitHandles.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"
#include "window/WindowControl.h"
#include "window/WindowService.h"

// After the program's headers: the toolkit defines words they use.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace WidgetTest {

// 0xRRGGBB of the test style; each state colour differs from every other.
namespace Rgb {
constexpr std::uint32_t background = 0x102030;
constexpr std::uint32_t grouping = 0x203040;
constexpr std::uint32_t groupingSelect = 0x304050;
constexpr std::uint32_t border = 0xf0f000;
constexpr std::uint32_t titleHeader = 0x405060;
constexpr std::uint32_t text = 0xe0e0e0;
constexpr std::uint32_t textDisable = 0x808080;
// The four body colours differ from one another by 0x60 in at least one channel, far more than the
// 2 that mismatches tolerates.
constexpr std::uint32_t buttonBody = 0x600000;
constexpr std::uint32_t buttonBodyHover = 0x006000;
constexpr std::uint32_t buttonBodyPress = 0x000060;
constexpr std::uint32_t buttonBodyDisable = 0x606000;
}  // namespace Rgb

// The user's style file: the colours above over the shipped style.
inline void writeTestStyle(const std::filesystem::path& install)
{
    // Binary mode keeps the written line ends as they are, and truncation drops the earlier
    // content of the file.
    std::ofstream file(install / "data" / "style.conf", std::ios::binary | std::ios::trunc);
    const auto hex = [](std::uint32_t rgb) {
        char text[8];
        // Padding keeps leading zeros, so 0x000060 is written as 000060 and not as 60. Six digits
        // and the terminator fit the buffer for values up to 0xffffff.
        std::snprintf(text, sizeof text, "%06x", rgb);
        return std::string(text);
    };
    file << "[Color]\r\n"
         << "Background=" << hex(Rgb::background) << "\r\n"
         << "Grouping=" << hex(Rgb::grouping) << "\r\n"
         << "GroupingSelect=" << hex(Rgb::groupingSelect) << "\r\n"
         << "Border=" << hex(Rgb::border) << "\r\n"
         << "TitleHeader=" << hex(Rgb::titleHeader) << "\r\n"
         << "Text=" << hex(Rgb::text) << "\r\n"
         << "TextDisable=" << hex(Rgb::textDisable) << "\r\n"
         << "ButtonBody=" << hex(Rgb::buttonBody) << "\r\n"
         << "ButtonBodyHover=" << hex(Rgb::buttonBodyHover) << "\r\n"
         << "ButtonBodyPress=" << hex(Rgb::buttonBodyPress) << "\r\n"
         << "ButtonBodyDisable=" << hex(Rgb::buttonBodyDisable) << "\r\n";
}

// A picture of one colour.
inline std::unique_ptr<Platform::Draw::Bitmap> solidBitmap(std::uint32_t rgb, int size = 8)
{
    // Full alpha makes the premultiplied and the plain colour the same, so rgb can go in
    // unchanged.
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size), 0xff000000u | rgb);
    return Platform::Image::createBitmap(pixels.data(), static_cast<std::uint32_t>(size),
                                         static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size * 4),
                                         Platform::Image::PixelLayout::PremultipliedBgra);
}

// Notes what the dispatcher left to the window.
class WindowProc final : public Platform::Ui::WindowHook {
public:
    // Each message still goes on to the default handling; counting does not consume it.
    bool windowProc(Platform::Ui::Window& window, const Platform::Ui::Message& message) override
    {
        if (message.type == Platform::Ui::MessageType::LButtonUp) {
            ++releasesSeen;
        }
        return window.defaultProc(message);
    }
    // Counts over the whole life of the fixture, so a test with several clicks should compare with
    // an earlier reading.
    int releasesSeen = 0;
};

// An expected picture: rectangles of style colours painted in order, as the widget should.
class Expected {
public:
    Expected(int width, int height, std::uint32_t fill) : image_(width, height, QImage::Format_RGB32)
    {
        image_.fill(QColor::fromRgb(fill));
    }
    Expected& rect(int left, int top, int right, int bottom, std::uint32_t rgb)
    {
        // The right and bottom edges are exclusive: left 10 and right 30 fill columns 10 to 29.
        // Later rectangles cover earlier ones.
        QPainter painter(&image_);
        painter.fillRect(left, top, right - left, bottom - top, QColor::fromRgb(rgb));
        return *this;
    }
    // A frame of the given width inside the rectangle.
    Expected& frame(int left, int top, int right, int bottom, int width, std::uint32_t rgb)
    {
        // The four strips overlap in the corners, which does no harm as they share one colour.
        rect(left, top, right, top + width, rgb);
        rect(left, bottom - width, right, bottom, rgb);
        rect(left, top, left + width, bottom, rgb);
        rect(right - width, top, right, bottom, rgb);
        return *this;
    }
    // Drops the alpha byte, so the result compares directly with the 0xRRGGBB constants. The point
    // must lie inside the picture.
    std::uint32_t at(int x, int y) const { return image_.pixel(x, y) & 0xffffffu; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

private:
    QImage image_;
};

// Pixels of the area that match no expected colour within one pixel of their place; a soft
// edge, which mixes two colours that meet there, also passes.
inline std::vector<std::string> mismatches(const Platform::Draw::Bitmap& shown, const Expected& expected,
                                           int left, int top, int right, int bottom)
{
    const auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xff); };
    // Tests each channel against the range the two colours span, widened by 2 for rounding.
    // Between 0x102030 and 0xe0e0e0, red may run from 14 to 226.
    const auto between = [&](std::uint32_t pixel, std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int p = channel(pixel, shift);
            const int low = std::min(channel(a, shift), channel(b, shift));
            const int high = std::max(channel(a, shift), channel(b, shift));
            if (p < low - 2 || p > high + 2) {
                return false;
            }
        }
        return true;
    };
    std::vector<std::string> wrong;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint32_t pixel = shown.getPixel(x, y) & 0xffffffu;
            // Up to nine expected colours around the pixel; at the picture's border the neighbours
            // outside are left out.
            std::vector<std::uint32_t> near;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int ex = x + dx;
                    const int ey = y + dy;
                    if (ex >= 0 && ey >= 0 && ex < expected.width() && ey < expected.height()) {
                        near.push_back(expected.at(ex, ey));
                    }
                }
            }
            bool found = false;
            for (std::size_t i = 0; i < near.size() && !found; ++i) {
                // Starting at i pairs a colour with itself too, which is how a plain, unmixed
                // pixel matches.
                for (std::size_t j = i; j < near.size() && !found; ++j) {
                    found = between(pixel, near[i], near[j]);
                }
            }
            // Stops collecting after eight entries to keep a failure readable, so the size of the
            // result is not the number of wrong pixels. The area must lie inside the expected
            // picture, as the report reads it at (x, y).
            if (!found && wrong.size() < 8) {
                char text[64];
                std::snprintf(text, sizeof text, "(%d,%d)=%06x expected %06x", x, y, pixel, expected.at(x, y));
                wrong.emplace_back(text);
            }
        }
    }
    return wrong;
}

class WidgetFixture : public testing::Test {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    // Runs before the first fixture of the suite is constructed, since the window's widget needs
    // the application to exist.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    WidgetFixture()
    {
        // Fixed values keep click and drag results independent of the settings of the desktop the
        // tests run on.
        Platform::Ui::DesktopFacts facts;
        facts.doubleClickTime = 500;
        facts.dragWidth = 4;
        facts.dragHeight = 4;
        Platform::Ui::setDesktopFactsOverride(facts);
        // The loop's timers, as the program wires them in app/.
        hooks->addLoopHandle = [this](Sync::WaitHandle handle, std::function<void()> callback) {
            // Noted on every addition and not taken out on removal, so the list is a history, not
            // the set being watched now.
            loopHandles.push_back(handle.fd);
            Platform::Ui::addWaitHandle(handle.fd, handle.resetByWait, std::move(callback));
            return true;
        };
        hooks->removeLoopHandle = [](Sync::WaitHandle handle) { Platform::Ui::removeWaitHandle(handle.fd); };
        settings = std::make_unique<System::Singleton<Setting::SettingService>>();
        resources = std::make_unique<System::Singleton<Resource::ResourceService>>();
        cursorHolder = std::make_unique<System::Singleton<Window::MouseCursor>>();
        // Set before the window is created, so that no message of the window can come ahead of it.
        Platform::Ui::setClassProcedure(&Window::WindowService::classProc);
        window = std::make_unique<Platform::Ui::Window>();
        window->setHook(&proc);
        window->resize(kWidth, kHeight);
        window->show();
        host.createRenderTarget(window.get());
        host.resize(kWidth, kHeight);
        // The one rectangle serves as both the layout reference and the clip. The list keeps its
        // address, so a test may change area and call updateRect to lay the controls out again.
        list = std::make_unique<Window::WindowControlList>(&host, &area, &area, 200);
    }

    ~WidgetFixture() override
    {
        // These settings are shared by the whole process and would reach into the next test. The
        // body runs before the members are destroyed, so the window still exists here.
        Window::ToolTips::reset();
        Platform::Ui::setClassProcedure(nullptr);
        Platform::Ui::setDesktopFactsOverride(std::nullopt);
    }

    Window::MouseCursor& cursor() { return *System::Singleton<Window::MouseCursor>::getInstance(); }

    // Delivery is synchronous: the handlers have finished when this returns, and a test can check
    // the outcome at once.
    void send(QEvent& event) { QApplication::sendEvent(window->widget(), &event); }
    void mouse(QEvent::Type type, int x, int y)
    {
        // Follows the toolkit's convention: a press already lists its own button as held, a
        // release no longer does, and a move names no button but reports those still down.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton)
                                                                        : Qt::MouseButtons(Qt::NoButton);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(x, y), window->widget()->mapToGlobal(QPointF(x, y)), button,
                          type == QEvent::MouseMove ? heldButtons : held, Qt::NoModifier);
        // Remembered for later moves: a move after press carries the left button and so counts as
        // a drag, one after release carries none.
        if (type == QEvent::MouseButtonPress) {
            heldButtons = Qt::LeftButton;
        } else if (type == QEvent::MouseButtonRelease) {
            heldButtons = Qt::NoButton;
        }
        send(event);
    }
    void move(int x, int y) { mouse(QEvent::MouseMove, x, y); }
    void press(int x, int y) { mouse(QEvent::MouseButtonPress, x, y); }
    void release(int x, int y) { mouse(QEvent::MouseButtonRelease, x, y); }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    // The pointer rested: the hover message reaches the dispatcher.
    void hover()
    {
        // Sent straight to the window, so a test need not wait for the pointer to rest.
        Platform::Ui::Message message;
        message.type = Platform::Ui::MessageType::MouseHover;
        window->sendMessage(message);
    }
    // Paints every control of the list in one draw of the window, over the background colour.
    void paintAll()
    {
        {
            // The scope opens the window's draw, and the controls' own draws nest inside it. The
            // block ends it before events are processed.
            const Media::RenderTarget::DrawScope draw(host);
            Platform::Draw::SolidColorBrush back(toColor(Rgb::background));
            host.fillArea(&back);
            // List order puts a parent ahead of its children, so children paint on top.
            for (Window::WindowControl* control : list->controls) {
                control->procPaint();
            }
        }
        // Lets the toolkit handle the events that the finished draw has queued.
        QApplication::processEvents();
    }
    std::unique_ptr<Platform::Draw::Bitmap> grab() { return host.getWindowTarget()->grabWidget(); }
    // Splits 0xRRGGBB into channels from 0 to 1, opaque: 0x102030 has red 16 / 255, about 0.063.
    static Platform::Draw::Color toColor(std::uint32_t rgb)
    {
        return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                static_cast<float>(rgb & 0xff) / 255.0f, 1.0f};
    }

    // Declared first and so destroyed last: the hooks are still in place while the services and
    // the window go away.
    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
    // Every descriptor the loop was given to watch, in order.
    std::vector<int> loopHandles;
    // As a member it is built before the constructor's body runs, so the folder and its colours
    // exist when the services start. Its destructor runs after theirs.
    struct Installed {
        Installed() { writeTestStyle(TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"})); }
        ~Installed() { System::FileName::resetVariableList(); }
    } installed;
    std::unique_ptr<System::Singleton<Setting::SettingService>> settings;
    std::unique_ptr<System::Singleton<Resource::ResourceService>> resources;
    std::unique_ptr<System::Singleton<Window::MouseCursor>> cursorHolder;
    // Declared ahead of the window, which is given its address as a hook, so it outlives the
    // window.
    WindowProc proc;
    Qt::MouseButtons heldButtons = Qt::NoButton;
    std::unique_ptr<Platform::Ui::Window> window;
    Media::RenderTargetWindow host;
    Window::WindowRect area{0, 0, kWidth, kHeight};
    // Destroyed first, while the host and the rectangle it points to are still alive. Controls
    // made by a test should be gone by then.
    std::unique_ptr<Window::WindowControlList> list;
};

}  // namespace WidgetTest
