#include <gtest/gtest.h>

#include "DockFixture.h"
#include "QtApplication.h"
#include "core/IniFile.h"
#include "window/WindowFloating.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

using DockTest::Panel;
using DockTest::PanelInfo;

const PanelInfo& sceneList()
{
    return DockTest::editorPanels()[1];
}

// Chooses an item of the open popup by its captions, one sub-menu after another, as keys would.
void chooseLater(std::vector<QString> path, bool& reached, QMenu* parent = nullptr, int tries = 200)
{
    QTimer::singleShot(parent == nullptr ? 0 : 10, [path, &reached, parent, tries]() mutable {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || path.empty()) {
            return;
        }
        if (menu == parent && tries > 0) {
            // The sub-menu opens a little later.
            chooseLater(path, reached, parent, tries - 1);
            return;
        }
        const QString caption = path.front();
        path.erase(path.begin());
        for (QAction* action : menu->actions()) {
            if (action->text() != caption) {
                continue;
            }
            menu->setActiveAction(action);
            if (action->menu() != nullptr) {
                QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                QApplication::sendEvent(menu, &right);
                chooseLater(path, reached, menu);
            } else {
                reached = true;
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &enter);
            }
            return;
        }
        // Nothing to choose: close the popup so the test goes on and fails.
        menu->close();
    });
}

class FloatingDockTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void storeFloating(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
    {
        System::IniFile& store = *Setting::getUserSettingStore();
        store.getValue("Window.scene.list", "floating").text = "1";
        store.getValue("Window.scene.list", "x").text = std::to_string(x);
        store.getValue("Window.scene.list", "y").text = std::to_string(y);
        store.getValue("Window.scene.list", "w").text = std::to_string(w);
        store.getValue("Window.scene.list", "h").text = std::to_string(h);
    }

    DockTest::Services services;
};

// The window's own dock command returns before the panel is rebuilt: the
// floating window it runs in is still there, and only then goes.
TEST_F(FloatingDockTest, DockingFromTheSystemMenuRebuildsAfterTheCommandReturned)
{
    storeFloating(200, 150, 320, 240);
    services.add(DockTest::editorPanels()[0]);
    Panel& panel = services.add(sceneList());
    ASSERT_TRUE(panel.isFloating());
    Window::WindowFloating& floating = *panel.getFloatingWindow();
    const Platform::Ui::Window::Geometry placed = floating.getWindow().geometry();
    EXPECT_EQ(placed.x, 200);
    EXPECT_EQ(placed.y, 150);
    EXPECT_EQ(placed.width, 320);
    EXPECT_EQ(placed.height, 240);
    // The main window owns it.
    EXPECT_EQ(floating.getWindow().widget()->parentWidget(), services.windows().getMainWindow()->widget());
    EXPECT_EQ(floating.getSystemMenu().itemId(0), 50000);
    // A caption with close and maximise buttons; a frameless window for the panels that draw their own.
    const Qt::WindowFlags flags = floating.getWindow().widget()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    Setting::getUserSettingStore()->getValue("Window.setting.color", "floating").text = "1";
    Panel& color = services.add(DockTest::editorPanels()[4]);
    ASSERT_TRUE(color.isFloating());
    EXPECT_TRUE(color.getFloatingWindow()->getWindow().widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
    QPointer<QWidget> window(floating.getWindow().widget());

    bool reached = false;
    chooseLater({QString::fromStdWString(L"ウィンドウを統合")}, reached);
    floating.showSystemMenu(4, 4);
    ASSERT_TRUE(reached);
    // The command has run and returned; the panel and its window are still alive.
    EXPECT_EQ(Panel::destroyed, 0);
    EXPECT_FALSE(window.isNull());
    EXPECT_EQ(panel.floating, 0);

    DockTest::Services::runPosted();
    EXPECT_EQ(Panel::destroyed, 1);
    EXPECT_TRUE(window.isNull());
    Panel& rebuilt = services.panel(sceneList().name);
    EXPECT_FALSE(rebuilt.isFloating());
    EXPECT_FALSE(rebuilt.isHidden());
    const auto& docked = services.windows().dock.docked;
    EXPECT_NE(std::find(docked.begin(), docked.end(), &rebuilt), docked.end());
    // It keeps its place in the registry and docks at the end of the list.
    EXPECT_EQ(services.windows().dock.registry[1].client, &rebuilt);
    EXPECT_EQ(docked.back(), &rebuilt);
}

// Detaching from the panel's own context menu: the rebuild waits until the menu
// and the click that opened it are over, then opens the window where the panel was.
TEST_F(FloatingDockTest, DetachingFromTheContextMenuRebuildsAfterTheClick)
{
    for (const PanelInfo& info : DockTest::editorPanels()) {
        services.add(info);
    }
    Platform::Ui::Window& main = *services.windows().getMainWindow();
    DockTest::Services::runPosted();
    Panel& panel = services.panel(sceneList().name);
    ASSERT_FALSE(panel.isFloating());
    const Window::WindowRect before = panel.rectangle;
    const std::int32_t top = main.widget()->height() - main.clientHeight();
    const QPoint inside(before.x + 10, before.y + 10 + top);

    bool reached = false;
    chooseLater({QString::fromStdWString(L"ウィンドウ配置"), QString::fromStdWString(L"ウィンドウを分離")}, reached);
    // A right click: the release that no target takes opens the context menu.
    for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton;
        QMouseEvent event(type, QPointF(inside), main.widget()->mapToGlobal(QPointF(inside)), button,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(main.widget(), &event);
    }
    ASSERT_TRUE(reached);
    EXPECT_EQ(Panel::destroyed, 0);
    EXPECT_EQ(panel.floating, 1);
    EXPECT_FALSE(panel.isFloating());
    std::int32_t screenX = before.x;
    std::int32_t screenY = before.y;
    main.clientToScreen(screenX, screenY);
    EXPECT_EQ(panel.x, screenX);
    EXPECT_EQ(panel.y, screenY);

    DockTest::Services::runPosted();
    EXPECT_EQ(Panel::destroyed, 1);
    Panel& rebuilt = services.panel(sceneList().name);
    ASSERT_TRUE(rebuilt.isFloating());
    const Platform::Ui::Window::Geometry placed = rebuilt.getFloatingWindow()->getWindow().geometry();
    EXPECT_EQ(placed.x, screenX);
    EXPECT_EQ(placed.y, screenY);
    EXPECT_EQ(placed.width, before.width);

    // Closing the window hides the panel; the window stays for the next show.
    QPointer<QWidget> window(rebuilt.getFloatingWindow()->getWindow().widget());
    window->close();
    EXPECT_TRUE(rebuilt.isHidden());
    EXPECT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    services.windows().toggleClientVisible(&rebuilt);
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
