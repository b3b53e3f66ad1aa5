#include "window/ModalWindowScope.h"

#include <algorithm>

#include "core/Singleton.h"
#include "platform/ui/Window.h"
#include "render/RenderService.h"
#include "window/WindowService.h"

namespace Window {

ModalWindowScope::ModalWindowScope()
{
    if (auto* render = System::Singleton<Render::RenderService>::getInstance()) {
        render->stopPlayer();
    }
    // Every window of the class besides the main one is a floating panel window.
    for (Platform::Ui::Window* window : Platform::Ui::Window::allWindows()) {
        windows_.emplace(window, window->isEnabled());
    }
    for (const auto& [window, enabled] : windows_) {
        if (enabled) {
            window->setEnabled(false);
        }
    }
}

ModalWindowScope::~ModalWindowScope()
{
    auto* service = System::Singleton<WindowService>::getInstance();
    Platform::Ui::Window* main = service != nullptr ? service->getMainWindow() : nullptr;
    const auto& existing = Platform::Ui::Window::allWindows();
    for (const auto& [window, enabled] : windows_) {
        // A floating window may have been rebuilt while the modal window ran.
        if (!enabled || std::find(existing.begin(), existing.end(), window) == existing.end()) {
            continue;
        }
        window->setEnabled(true);
        if (window == main) {
            window->activate();
        }
    }
}

}  // namespace Window
