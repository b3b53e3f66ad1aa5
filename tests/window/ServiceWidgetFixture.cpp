/*
 * Stands up the real window service for widget tests, feeds it input through Qt events and
 * compares screenshots with expected pictures. SetUp fixes the desktop settings, installs a
 * program folder, creates the service singletons in order, sizes the main window and reads the
 * style colours by itself; TearDown drops them in reverse. Mouse and wheel helpers take client
 * coordinates and add the menu's height. Painting goes through paintAndGrab, whose picture a test
 * checks with mismatches or boxOf against colours from style and over.
 */
#include "ServiceWidgetFixture.h"

#include <algorithm>
#include <fstream>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/FileName.h"
#include "media/RenderTargetWindow.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/Brush.h"
#include "platform/draw/WindowTarget.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/WaitHandles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessage.h"
#include "window/ToolTips.h"

// After the program's headers: the toolkit defines words they use.
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace ServiceWidgetTest {

ServiceWidgetFixture::Installed::Installed()
    : folder(TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"}))
{
    // The shipped colours only: no user style left by an earlier test of the process.
    std::filesystem::remove(folder / "data" / "style.conf");
}

// TearDown drops this after the services, so the variable list is reset only when none of them is
// left.
ServiceWidgetFixture::Installed::~Installed()
{
    System::FileName::resetVariableList();
}

void ServiceWidgetFixture::SetUpTestSuite()
{
    TestSupport::ensureQtApplication();
}

void ServiceWidgetFixture::SetUp()
{
    // Fixed values replace the desktop's own, so double clicks and drags in a test do not depend
    // on the machine.
    Platform::Ui::DesktopFacts facts;
    facts.doubleClickTime = 500;
    facts.dragWidth = 4;
    facts.dragHeight = 4;
    Platform::Ui::setDesktopFactsOverride(facts);
    hooks_->addLoopHandle = [](Sync::WaitHandle handle, std::function<void()> callback) {
        Platform::Ui::addWaitHandle(handle.fd, handle.resetByWait, std::move(callback));
        return true;
    };
    hooks_->removeLoopHandle = [](Sync::WaitHandle handle) { Platform::Ui::removeWaitHandle(handle.fd); };
    installed_ = std::make_unique<Installed>();
    settings_ = std::make_unique<System::Singleton<Setting::SettingService>>();
    cursor_ = std::make_unique<System::Singleton<Window::MouseCursor>>();
    events_ = std::make_unique<System::Singleton<Event::EventService>>();
    resources_ = std::make_unique<System::Singleton<Resource::ResourceService>>();
    windows_ = std::make_unique<System::Singleton<Window::WindowService>>();
    // Time stands still unless a test adds to tick, so two clicks without that can count as a
    // double click. The lambda holds this, and TearDown drops the cursor while the fixture still
    // exists.
    cursor().setClock([this] { return tick; });
    QWidget* widget = service().getMainWindow()->widget();
    widget->resize(kWidth, kHeight + menuTop());
    widget->show();
    QApplication::processEvents();
    // The menu bar may only now have its height.
    widget->resize(kWidth, kHeight + menuTop());
    QApplication::processEvents();
    list_ = std::make_unique<Window::WindowControlList>(&service(), &area_, &area_, 200);

    // The shipped colours, read as another program reads the file.
    std::ifstream file(installed_->folder / "style.conf");
    std::string line;
    bool inColours = false;
    while (std::getline(file, line)) {
        // getline leaves the carriage return of a CRLF line, and with it the section name would
        // not match.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            inColours = line == "[Color]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inColours || equals == std::string::npos) {
            continue;
        }
        // Only the first colour of a list counts: in "Name=ff8000,00ff00" the equals sign is at 4
        // and the comma at 11, so 11 - 4 - 1 = 6 characters are taken.
        const std::string value = line.substr(equals + 1, line.find(',') == std::string::npos
                                                              ? std::string::npos
                                                              : line.find(',') - equals - 1);
        const auto hex = [&value](std::size_t at) { return std::stoi(value.substr(at, 2), nullptr, 16); };
        // Two hex digits for each channel, red first: ff8000 gives 255, 128, 0 and, without a
        // fourth pair, alpha 255; ff800080 has alpha 128.
        colours_[line.substr(0, equals)] = QColor(hex(0), hex(2), hex(4), value.size() >= 8 ? hex(6) : 255);
    }
}

void ServiceWidgetFixture::TearDown()
{
    // The order runs backwards through SetUp, so an object goes before those created ahead of it,
    // which it may still use. The hooks are a member of the fixture and outlast all of this.
    Window::ToolTips::reset();
    list_.reset();
    windows_.reset();
    resources_.reset();
    events_.reset();
    cursor_.reset();
    settings_.reset();
    installed_.reset();
    Platform::Ui::setDesktopFactsOverride(std::nullopt);
}

int ServiceWidgetFixture::menuTop() const
{
    const Platform::Ui::Window* window = const_cast<ServiceWidgetFixture*>(this)->service().getMainWindow();
    return window->widget()->height() - window->clientHeight();
}

void ServiceWidgetFixture::mouse(int type, int button, int x, int y)
{
    QWidget* widget = service().getMainWindow()->widget();
    const auto eventType = static_cast<QEvent::Type>(type);
    const auto pressed = static_cast<Qt::MouseButton>(button);
    const QPointF local(x, y + menuTop());
    // Only a press names its button as held. A move between press and release carries none, so the
    // receiver must know from its own state that a drag is on.
    const Qt::MouseButtons held = eventType == QEvent::MouseButtonPress ? Qt::MouseButtons(pressed) : Qt::NoButton;
    QMouseEvent event(eventType, local, widget->mapToGlobal(local), pressed, held, Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can check the effect on its next line and
    // the event can live on the stack.
    QApplication::sendEvent(widget, &event);
}

void ServiceWidgetFixture::move(int x, int y)
{
    mouse(QEvent::MouseMove, Qt::NoButton, x, y);
}

void ServiceWidgetFixture::press(int x, int y)
{
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, x, y);
}

void ServiceWidgetFixture::release(int x, int y)
{
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, x, y);
}

void ServiceWidgetFixture::click(int x, int y)
{
    press(x, y);
    release(x, y);
}

void ServiceWidgetFixture::wheel(int x, int y, int delta)
{
    QWidget* widget = service().getMainWindow()->widget();
    const QPointF local(x, y + menuTop());
    // The delta goes in as Qt's angle delta, 120 for one notch of a common wheel; the pixel delta
    // stays empty.
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

void ServiceWidgetFixture::hover()
{
    Platform::Ui::Message message;
    message.type = Platform::Ui::MessageType::MouseHover;
    service().getMainWindow()->sendMessage(message);
}

QImage ServiceWidgetFixture::grab()
{
    const std::unique_ptr<Platform::Draw::Bitmap> picture = service().getWindowTarget()->grabWidget();
    // The pixels are taken as premultiplied and converted at the end: half-transparent red held as
    // 80800000 comes out as 80ff0000.
    QImage image(picture->getWidth(), picture->getHeight(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, picture->getPixel(x, y));
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage ServiceWidgetFixture::paintAndGrab(Window::WindowControl& control)
{
    {
        // The draw lasts until the inner block ends, before grab() takes the picture. The magenta
        // below equals kUnderlay and shows where the control painted nothing.
        const Media::RenderTarget::DrawScope draw(service());
        const Platform::Draw::SolidColorBrush underlay({1.0f, 0.0f, 1.0f, 1.0f});
        service().target->fillRectangle({0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)},
                                        underlay);
        control.procPaint();
    }
    return grab();
}

QColor ServiceWidgetFixture::style(const std::string& key) const
{
    const auto found = colours_.find(key);
    // A missing key fails the test but does not stop it: the caller goes on with an invalid
    // colour.
    EXPECT_NE(found, colours_.end()) << key;
    return found != colours_.end() ? found->second : QColor();
}

QColor ServiceWidgetFixture::over(const std::string& key, const std::string& below) const
{
    const QColor top = style(key);
    const QColor bottom = style(below);
    const double a = top.alphaF();
    // Mixes by the top colour's alpha and rounds: 255 at alpha 128/255 over 0 gives 128. The lower
    // colour's own alpha is ignored, so it has to be opaque.
    const auto mix = [a](int t, int b) { return static_cast<int>(t * a + b * (1.0 - a) + 0.5); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

// The area must lie inside the actual picture; only the neighbours read from the expected one are
// checked against its edges. Alpha is not compared.
int ServiceWidgetFixture::mismatches(const QImage& actual, const QImage& expected, const QRect& area, const QRect& mask)
{
    constexpr int kTolerance = 3;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (mask.contains(x, y)) {
                continue;
            }
            const QRgb seen = actual.pixel(x, y);
            int low[3] = {255, 255, 255};
            int high[3] = {0, 0, 0};
            bool near = false;
            // Looks at up to nine expected pixels around this one. A near match ends both loops
            // early and leaves low and high incomplete, but then they no longer matter.
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    if (!expected.valid(x + dx, y + dy)) {
                        continue;
                    }
                    const QRgb want = expected.pixel(x + dx, y + dy);
                    const int channels[3] = {qRed(want), qGreen(want), qBlue(want)};
                    for (int c = 0; c < 3; ++c) {
                        low[c] = std::min(low[c], channels[c]);
                        high[c] = std::max(high[c], channels[c]);
                    }
                    near = std::abs(qRed(seen) - qRed(want)) <= kTolerance &&
                           std::abs(qGreen(seen) - qGreen(want)) <= kTolerance &&
                           std::abs(qBlue(seen) - qBlue(want)) <= kTolerance;
                }
            }
            const int got[3] = {qRed(seen), qGreen(seen), qBlue(seen)};
            // Accepts an antialiased edge: beside expected values 0 and 200, a seen 100 is near
            // neither but lies between them. Each channel is tested on its own.
            const bool between = got[0] >= low[0] - kTolerance && got[0] <= high[0] + kTolerance &&
                                 got[1] >= low[1] - kTolerance && got[1] <= high[1] + kTolerance &&
                                 got[2] >= low[2] - kTolerance && got[2] <= high[2] + kTolerance &&
                                 (low[0] != high[0] || low[1] != high[1] || low[2] != high[2]);
            if (!near && !between) {
                ++count;
            }
        }
    }
    return count;
}

QRect ServiceWidgetFixture::boxOf(const QImage& picture, const QRect& area, const QColor& colour, int tolerance)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb seen = picture.pixel(x, y);
            if (std::abs(qRed(seen) - colour.red()) <= tolerance && std::abs(qGreen(seen) - colour.green()) <= tolerance &&
                std::abs(qBlue(seen) - colour.blue()) <= tolerance) {
                // A null box united with a pixel becomes that pixel. Hits at (3, 4) and (7, 5)
                // give left 3, top 4, width 5 and height 2, so one stray pixel is enough to widen
                // the box.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

}  // namespace ServiceWidgetTest
