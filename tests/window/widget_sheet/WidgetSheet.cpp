// A sheet of the drawn widgets on the real window service, dispatcher and style resources.
// Usage: qv-widget-sheet LOG. Each callback a widget makes is appended to LOG as its name
// and value; once the sheet shows, the points a driver clicks are printed, one a line.

#include <cstdio>
#include <iostream>
#include <memory>

#include "SheetPanel.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/resource/ResourceService.h"
#include "platform/os/Locale.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/WaitHandles.h"
#include "window/MouseCursor.h"
#include "window/WindowService.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: qv-widget-sheet LOG\n";
        return 2;
    }
    Platform::Os::setupLocale();
    Platform::Ui::GuiApplication ui(argc, argv);

    // The wiring the editor makes in app/: the loop's timers and the main window's queue.
    System::CoreHooks& hooks = System::coreHooks();
    hooks.addLoopHandle = [](Sync::WaitHandle handle, std::function<void()> callback) {
        auto* windows = System::Singleton<Window::WindowService>::getInstance();
        if (windows == nullptr) {
            return false;
        }
        windows->addWaitHandle(handle, std::move(callback));
        return true;
    };
    hooks.removeLoopHandle = [](Sync::WaitHandle handle) { Platform::Ui::removeWaitHandle(handle.fd); };
    hooks.postCommand = &Window::WindowService::postCommand;
    hooks.sendCommand = &Window::WindowService::sendCommand;

    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Window::MouseCursor> cursor;
    System::Singleton<Event::EventService> events;
    System::Singleton<Resource::ResourceService> resources;
    System::Singleton<Window::WindowService> windows;
    Window::WindowService& service = *System::Singleton<Window::WindowService>::getInstance();
    auto panel = std::make_unique<WidgetSheet::SheetPanel>(argv[1]);
    service.setTitle(L"Widget sheet");
    service.updateLayout();
    Platform::Ui::postTask([&panel] {
        for (const std::string& line : panel->clickPoints()) {
            std::cout << line << '\n';
        }
        std::cout.flush();
    });
    service.processMessage();
    panel.reset();
    return 0;
}
