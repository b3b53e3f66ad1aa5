#include "window/WindowFooter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/ScopedHooks.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/resource/ResourceService.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/WindowTarget.h"
#include "platform/ui/StatusDisplay.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"
#include "window/WindowService.h"
#include "platform/shell/TrayIcon.h"

// After the program's headers: the toolkit defines words they use.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QMenuBar>
#include <QWidget>

namespace {

// Counts the paints that reach the main window's drawing area.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The colours of the shipped style, as the strip shows them.
constexpr std::uint32_t kFooter = 0x181818;
constexpr std::uint32_t kProgressRest = 0x3a6ea5;
constexpr std::uint32_t kProgressDone = 0x5a9ad5;

class FooterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void SetUp() override
    {
        TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
        settings = std::make_unique<System::Singleton<Setting::SettingService>>();
        cursorHolder = std::make_unique<System::Singleton<Window::MouseCursor>>();
        events = std::make_unique<System::Singleton<Event::EventService>>();
        resources = std::make_unique<System::Singleton<Resource::ResourceService>>();
        windows = std::make_unique<System::Singleton<Window::WindowService>>();
        service().getMainWindow()->widget()->resize(400, 200);
        QApplication::processEvents();
        for (QWidget* child : service().getMainWindow()->widget()->findChildren<QWidget*>()) {
            if (qobject_cast<QMenuBar*>(child) == nullptr) {
                child->installEventFilter(&counter);
            }
        }
    }

    void TearDown() override
    {
        Window::WindowService::removeNotifyIcon();
        footer().setStatus(L"", std::nullopt, 0.0);
        windows.reset();
        resources.reset();
        events.reset();
        cursorHolder.reset();
        settings.reset();
        System::FileName::resetVariableList();
    }

    Window::WindowService& service() { return *System::Singleton<Window::WindowService>::getInstance(); }
    Window::WindowFooter& footer() { return service().getFooter(); }
    Window::MouseCursor& cursor() { return *System::Singleton<Window::MouseCursor>::getInstance(); }

    // What the strip shows now, as a row of colours a little above its bottom edge.
    std::unique_ptr<Platform::Draw::Bitmap> shown() { return service().getWindowTarget()->grabWidget(); }
    int stripBottomRow() const
    {
        const auto& s = System::Singleton<Window::WindowService>::getInstance();
        return s->layoutHeight - Setting::Metric::windowSeparatorSize + Setting::Metric::footerHeight - 2;
    }
    std::uint32_t colourAt(const Platform::Draw::Bitmap& picture, int x) const
    {
        return picture.getPixel(x, stripBottomRow()) & 0xFFFFFF;
    }
    int stripWidth() const
    {
        const auto& s = System::Singleton<Window::WindowService>::getInstance();
        return s->layoutWidth - Setting::Metric::windowSeparatorSize + 2;
    }

    std::unique_ptr<System::Singleton<Setting::SettingService>> settings;
    std::unique_ptr<System::Singleton<Window::MouseCursor>> cursorHolder;
    std::unique_ptr<System::Singleton<Event::EventService>> events;
    std::unique_ptr<System::Singleton<Resource::ResourceService>> resources;
    std::unique_ptr<System::Singleton<Window::WindowService>> windows;
    PaintCounter counter;
};

// "Saving..." blocks the loop right after it is set: the strip must reach the
// screen and the wait cursor show before any event is processed. Clearing it
// gives the arrow back and the plain strip.
TEST_F(FooterTest, SavingShowsAtOnceWithTheWaitCursor)
{
    const int before = counter.paints;
    footer().setStatus(L"Saving...", std::nullopt, 0.0);
    EXPECT_GT(counter.paints, before) << "painted without the loop running";
    EXPECT_EQ(footer().getStatus(), L"Saving...");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(cursor().getCursor(), Window::CursorShape::Wait);
    EXPECT_EQ(colourAt(*shown(), 3), kProgressRest);

    const int cleared = counter.paints;
    footer().setStatus(L"", std::nullopt, 0.0);
    EXPECT_GT(counter.paints, cleared);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Platform::Ui::isWaitCursorShown());
    EXPECT_EQ(cursor().getCursor(), Window::CursorShape::Arrow);
    EXPECT_EQ(colourAt(*shown(), 3), kFooter);
}

// A new progress with the same text repaints but leaves the cursor to whoever
// set it since; an unchanged status does nothing at all.
TEST_F(FooterTest, ProgressRepaintsWithoutTouchingTheCursor)
{
    footer().setStatus(L"ファイル出力中", L"25.00% (1/4)", 0.25);
    EXPECT_EQ(footer().getStatus(), L"ファイル出力中 25.00% (1/4)");
    cursor().setCursor(Window::CursorShape::SizeAll);

    const int before = counter.paints;
    footer().setStatus(L"ファイル出力中", L"25.00% (1/4)", 0.5);
    EXPECT_GT(counter.paints, before);
    EXPECT_EQ(cursor().getCursor(), Window::CursorShape::SizeAll);
    const auto picture = shown();
    const int width = stripWidth();
    EXPECT_EQ(colourAt(*picture, 1), kProgressDone);
    EXPECT_EQ(colourAt(*picture, width / 2 - 2), kProgressDone);
    EXPECT_EQ(colourAt(*picture, width / 2 + 2), kProgressRest);
    EXPECT_EQ(colourAt(*picture, width - 3), kProgressRest);

    const int unchanged = counter.paints;
    footer().setStatus(L"ファイル出力中", L"25.00% (1/4)", 0.5);
    EXPECT_EQ(counter.paints, unchanged);
}

// The left and right texts: a missing one stays; a long left text is cut a
// margin before the right text and never reaches into it.
TEST_F(FooterTest, LongLeftTextStopsBeforeTheRightText)
{
    footer().setText(L"left", L"00:00:01.00 / 00:00:10.00");
    footer().setText(std::nullopt, L"00:00:02.00 / 00:00:10.00");
    EXPECT_EQ(footer().getLeftText(), L"left");
    EXPECT_EQ(footer().getRightText(), L"00:00:02.00 / 00:00:10.00");

    const int width = stripWidth();
    const int row = service().layoutHeight - Setting::Metric::windowSeparatorSize + Setting::Metric::footerHeight / 2;
    footer().setText(L"", std::nullopt);
    const auto rightOnly = shown();
    int ink = width;
    for (int x = 0; x < width; ++x) {
        if ((rightOnly->getPixel(x, row) & 0xFFFFFF) != kFooter) {
            ink = x;
            break;
        }
    }
    ASSERT_LT(ink, width) << "the right text is drawn";
    ASSERT_GT(ink, 0);

    footer().setText(std::wstring(200, L'W'), std::nullopt);
    const auto both = shown();
    const int margin = Setting::Metric::footerHeight / 3;
    EXPECT_NE(both->getPixel(margin + 2, row) & 0xFFFFFF, kFooter) << "the left text is drawn";
    for (int y = row - 6; y <= row + 6; ++y) {
        for (int x = ink - margin; x < width; ++x) {
            ASSERT_EQ(both->getPixel(x, y), rightOnly->getPixel(x, y)) << x << "," << y;
        }
    }
}

// Without a notification area the end of a file output stays in the strip, in the left text's
// place and without the busy look, until the user's next key or press or the next status.
TEST_F(FooterTest, WithoutANotificationAreaTheOutputsEndStaysUntilTheNextAction)
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        GTEST_SKIP() << "the desktop has a notification area: the balloon tells the end";
    }
    // The notice's icon timer, as the loop would run it.
    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
    hooks->addLoopHandle = [](Sync::WaitHandle, std::function<void()>) { return true; };
    hooks->removeLoopHandle = [](Sync::WaitHandle) {};
    const std::wstring done = L"ファイル出力が完了しました";
    // What the strip shows with each left text and no notice.
    footer().setText(done, L"00:00:00.00");
    const auto withDone = shown();
    footer().setText(L"Root 1920x1080", std::nullopt);
    const auto plain = shown();
    const auto same = [](const Platform::Draw::Bitmap& a, const Platform::Draw::Bitmap& b, int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < a.getWidth(); ++x) {
                if (a.getPixel(x, y) != b.getPixel(x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    const int top = stripBottomRow() + 2 - Setting::Metric::footerHeight;
    const int bottom = stripBottomRow() + 2;
    ASSERT_FALSE(same(*withDone, *plain, top, bottom)) << "the texts show";

    const auto ends = [&](const std::function<void()>& action) {
        Window::WindowService::notifyFileOutputComplete();
        EXPECT_EQ(footer().getNotice(), done);
        EXPECT_TRUE(same(*shown(), *withDone, top, bottom)) << "the notice stands in the left text's place";
        EXPECT_EQ(cursor().getCursor(), Window::CursorShape::Arrow);
        // The loop's own business leaves it.
        QApplication::processEvents();
        EXPECT_EQ(footer().getNotice(), done);
        action();
        EXPECT_EQ(footer().getNotice(), L"");
    };
    QWidget* widget = service().getMainWindow()->widget();
    ends([&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(widget, &key);
        EXPECT_TRUE(same(*shown(), *plain, top, bottom)) << "the left text is back";
    });
    ends([&] {
        const QPointF at(100, 60);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    });
    ends([&] { footer().setStatus(L"ファイル出力中", L"0.00% (0/4)", 0.0); });
    footer().setStatus(L"", std::nullopt, 0.0);
    EXPECT_TRUE(same(*shown(), *plain, top, bottom)) << "the next output's end of status shows the left text";
}

}  // namespace
