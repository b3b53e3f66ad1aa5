#include "platform/ui/ToolTip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "XWindowFacts.h"
#include "QtApplication.h"
#include "platform/ui/KeyState.h"

// The toolkit's own entry for key events as the window system delivers them.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text = QString(), bool autorepeat = false, ushort count = 1);

namespace {

void moveMouse(QWidget& widget, QPointF global)
{
    QMouseEvent move(QEvent::MouseMove, widget.mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// The tip stays where it was put, one line per line of its text, until it is
// told to go: neither a mouse move nor the toolkit's own tooltip rules hide it.
TEST(ToolTipWindowTest, StaysWherePlacedUnwrappedUntilHidden)
{
    TestSupport::ensureQtApplication();
    std::unique_ptr<Platform::Ui::ToolTipWindow> tip;
    ASSERT_EQ(Platform::Ui::ToolTipWindow::create(tip), Platform::Os::kOk);
    const std::wstring longLine(200, L'あ');
    tip->setText(longLine + L"\n2行目");
    tip->move({40, 60});
    tip->setVisible(true);
    EXPECT_EQ(tip->text(), longLine + L"\n2行目");
    const Platform::Ui::ScreenRect placed = tip->rect();
    EXPECT_EQ(placed.x, 40);
    EXPECT_EQ(placed.y, 60);
    const QFontMetrics metrics(QApplication::font("QLabel"));
    EXPECT_GE(placed.width, metrics.horizontalAdvance(QString::fromStdWString(longLine))) << "not wrapped";
    EXPECT_LT(placed.height, 4 * metrics.lineSpacing()) << "two lines only";

    QWidget widget;
    widget.resize(100, 100);
    widget.show();
    moveMouse(widget, QPointF(45, 65));
    QApplication::processEvents();
    EXPECT_TRUE(tip->isVisible());
    tip->setVisible(false);
    EXPECT_FALSE(tip->isVisible());
}

// On a display of its own: the window a tip is shown in has no input region before it is
// mapped, so a press landing on a tip as it appears reaches the window beneath. A window made
// at each showing and cleared after its mapping would take such a press.
TEST(ToolTipWindowTest, TakesNoInputFromItsShowingOnTheDisplay)
{
    if (std::getenv("QV_TOOLTIP_X11") == nullptr) {
        GTEST_SKIP() << "needs the X11 run";
    }
    TestSupport::ensureQtApplication();
    std::unique_ptr<Platform::Ui::ToolTipWindow> tip;
    ASSERT_EQ(Platform::Ui::ToolTipWindow::create(tip), Platform::Os::kOk);
    const auto tipWindow = [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QStringLiteral("quelmo2ToolTip") && top->windowHandle() != nullptr) {
                return top->windowHandle()->winId();
            }
        }
        return WId{0};
    };
    WId hidden = 0;
    for (int showing = 0; showing < 3; ++showing) {
        tip->setText(L"ヒント " + std::to_wstring(showing));
        tip->move({40 + 10 * showing, 60});
        tip->setVisible(true);
        const WId shown = tipWindow();
        ASSERT_NE(shown, WId{0}) << "showing " << showing;
        if (showing > 0) {
            EXPECT_EQ(shown, hidden) << "showing " << showing << " mapped another window than the one waiting";
        }
        const TestSupport::XWindowFacts facts = TestSupport::xWindowFacts(shown);
        EXPECT_TRUE(facts.shown) << "showing " << showing;
        EXPECT_EQ(facts.inputRectangles, 0) << "showing " << showing;

        tip->setVisible(false);
        QApplication::processEvents();
        hidden = tipWindow();
        const TestSupport::XWindowFacts waiting = TestSupport::xWindowFacts(hidden);
        EXPECT_FALSE(waiting.shown) << "after showing " << showing;
        EXPECT_EQ(waiting.inputRectangles, 0) << "after showing " << showing;
    }
}

// The cursor theme's size when the environment names one, else 32; a value
// that is no size is ignored.
TEST(ToolTipWindowTest, CursorHeightFollowsTheCursorTheme)
{
    TestSupport::ensureQtApplication();
    const char* saved = std::getenv("XCURSOR_SIZE");
    const std::string restore = saved != nullptr ? saved : "";
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const struct {
        const char* value;
        int size;
    } cases[] = {{nullptr, 32}, {"48", 48}, {"24", 24}, {"big", 32}, {"0", 32}, {"-5", 32}, {"", 32}};
    for (const auto& c : cases) {
        if (c.value == nullptr) {
            unsetenv("XCURSOR_SIZE");
        } else {
            setenv("XCURSOR_SIZE", c.value, 1);
        }
        EXPECT_EQ(Platform::Ui::cursorHeight(), static_cast<int>(c.size * ratio + 0.5))
            << (c.value != nullptr ? c.value : "(unset)");
    }
    if (saved != nullptr) {
        setenv("XCURSOR_SIZE", restore.c_str(), 1);
    } else {
        unsetenv("XCURSOR_SIZE");
    }
}

// The state follows what the window system reported last; without the toolkit nothing is held.
TEST(KeyStateTest, CtrlIsDownBetweenItsPressAndRelease)
{
    EXPECT_FALSE(Platform::Ui::isControlKeyDown());
    TestSupport::ensureQtApplication();
    QWidget widget;
    widget.show();
    QWindow* window = widget.windowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(Platform::Ui::isControlKeyDown());
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(Platform::Ui::isControlKeyDown());
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(Platform::Ui::isControlKeyDown());
}

}  // namespace
