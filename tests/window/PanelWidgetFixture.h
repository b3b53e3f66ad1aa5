#pragma once

// Test support for the widgets that belong to a panel (title headers and strips): the real
// window service, dispatcher and style resources, one panel docked over the whole layout or
// floating in a window of its own, with its own control list that it lays out and paints,
// and the test style whose colours tell the states apart.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "WidgetFixture.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/WindowTarget.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"
#include "window/WindowFloating.h"
#include "window/WindowService.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace PanelWidgetTest {

// A panel that lays out and paints its controls, as tool panels do.
class Panel final : public Window::WindowClientRenderTarget {
public:
    Panel(std::int32_t floatable)
        : WindowClientRenderTarget(L"テストパネル", "Window.test.panel", {0.0f, 0.0f, 1.0f, 1.0f, 4, true},
                                   floatable),
          controls(getHostTarget(), &rectangle, &rectangle, 200)
    {
    }
    ~Panel() override { widgets.clear(); }

    void procMove() override { controls.updateRect(); }
    void procPaint() override
    {
        paintBackground();
        for (Window::WindowControl* control : controls.controls) {
            control->procPaint();
        }
    }
    void recreateClient(bool) override { ++rebuilds; }

    Window::WindowControlList controls;
    // Made on the control list; destroyed before it.
    std::vector<std::unique_ptr<Window::WindowControl>> widgets;
    int rebuilds = 0;
};

class PanelWidgetFixture : public testing::Test {
public:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 240;

    // The panel, floating (in a frameless window at 200, 150) or docked over the whole layout.
    Panel& makePanel(bool floating, std::int32_t floatable = 2)
    {
        System::IniFile& store = *Setting::getUserSettingStore();
        store.getSectionMap("Window.test.panel").clear();
        if (floating) {
            store.getValue("Window.test.panel", "floating").text = "1";
            store.getValue("Window.test.panel", "x").text = "200";
            store.getValue("Window.test.panel", "y").text = "150";
            store.getValue("Window.test.panel", "w").text = std::to_string(kWidth);
            store.getValue("Window.test.panel", "h").text = std::to_string(kHeight);
        }
        panel = std::make_unique<Panel>(floatable);
        if (floating) {
            Window::WindowFloating& window = *panel->getFloatingWindow();
            window.getWindow().show();
            QApplication::processEvents();
            panel->updateRect(true);
        } else {
            Window::WindowService& windows = service();
            windows.layoutWidth = kWidth + Window::WindowService::separatorSize() - 2;
            windows.layoutHeight = kHeight + Window::WindowService::separatorSize();
            windows.relayout(true);
        }
        return *panel;
    }
    template <class T, class... Args>
    T& add(Args&&... args)
    {
        auto made = std::make_unique<T>(&panel->controls, *panel, std::forward<Args>(args)...);
        T& widget = *made;
        panel->widgets.push_back(std::move(made));
        panel->controls.updateRect();
        return widget;
    }

    Window::WindowService& service() { return *System::Singleton<Window::WindowService>::getInstance(); }
    Window::MouseCursor& cursor() { return *System::Singleton<Window::MouseCursor>::getInstance(); }
    // The window the panel draws in.
    Platform::Ui::Window& hostWindow()
    {
        return panel->isFloating() ? panel->getFloatingWindow()->getWindow() : *service().getMainWindow();
    }

    // Input at client pixels of the panel's window.
    void mouse(QEvent::Type type, int x, int y)
    {
        QWidget* widget = hostWindow().widget();
        const QPointF local(x, y + widget->height() - hostWindow().clientHeight());
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton);
        QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    void move(int x, int y) { mouse(QEvent::MouseMove, x, y); }
    void click(int x, int y)
    {
        move(x, y);
        mouse(QEvent::MouseButtonPress, x, y);
        mouse(QEvent::MouseButtonRelease, x, y);
    }

    // Paints the panel in one draw of its window and takes the window's picture.
    std::unique_ptr<Platform::Draw::Bitmap> paintAndGrab()
    {
        Media::RenderTargetWindow& host = *panel->getHostTarget();
        {
            const Media::RenderTarget::DrawScope draw(host);
            panel->procPaint();
        }
        QApplication::processEvents();
        return host.getWindowTarget()->grabWidget();
    }

    // The captions of the next popup menu that opens, which is then closed; where it opened.
    struct Popup {
        std::vector<std::wstring> captions;
        QPoint position;
        bool opened = false;
    };
    // Reads the popup that the call opens, then closes it, or chooses the item with that caption.
    Popup readPopup(const std::function<void()>& open, const std::wstring& choose = L"")
    {
        Popup popup;
        QTimer::singleShot(0, [&popup, choose] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            popup.opened = true;
            popup.position = menu->pos();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    popup.captions.push_back(action->text().toStdWString());
                    if (action->text().toStdWString() == choose) {
                        chosen = action;
                    }
                }
            }
            if (chosen != nullptr) {
                menu->setActiveAction(chosen);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &enter);
            } else {
                menu->close();
            }
        });
        open();
        return popup;
    }

    static void runPosted()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    struct Installed {
        Installed()
        {
            WidgetTest::writeTestStyle(TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"}));
        }
        ~Installed() { System::FileName::resetVariableList(); }
    } installed;
    System::Singleton<Setting::SettingService> settingsHolder;
    System::Singleton<Event::EventService> eventHolder;
    System::Singleton<Window::MouseCursor> cursorHolder;
    System::Singleton<Resource::ResourceService> resourceHolder;
    System::Singleton<Window::WindowService> windowHolder;
    std::unique_ptr<Panel> panel;

    ~PanelWidgetFixture() override
    {
        panel.reset();
        Window::ToolTips::reset();
    }
};

}  // namespace PanelWidgetTest
