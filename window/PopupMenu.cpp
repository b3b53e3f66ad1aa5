#include "window/PopupMenu.h"

#include "core/Exception.h"
#include "core/Singleton.h"
#include "window/MouseCursor.h"
#include "window/WindowHooks.h"
#include "window/WindowService.h"

namespace Window {

bool PopupMenu::active = false;
PopupMenu::Point PopupMenu::position;

namespace {

// Clears the flag also when the command raises.
struct ActiveScope {
    ActiveScope() { PopupMenu::active = true; }
    ~ActiveScope() { PopupMenu::active = false; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;
};

}  // namespace

PopupMenu::PopupMenu() : RootMenu(Platform::Ui::createPopupMenu())
{
    if (!menu.isAlive()) {
        throw System::makeLastErrorException("CreatePopupMenu", "Window::PopupMenu::PopupMenu");
    }
}

PopupMenu::~PopupMenu()
{
    Platform::Ui::destroyMenu(menu);
}

void PopupMenu::show(std::function<void()> onClose)
{
    Platform::Ui::cursorScreenPosition(position.x, position.y);
    std::int32_t id = 0;
    {
        auto* windows = System::Singleton<WindowService>::getInstance();
        const ActiveScope scope;
        id = Platform::Ui::trackPopupMenu(menu, windows != nullptr ? windows->getMainWindow() : nullptr);
    }
    if (onClose) {
        onClose();
    }
    if (id != 0) {
        const ActiveScope scope;
        if (const auto found = commands.find(id); found != commands.end() && found->second) {
            // A failed command is shown and the loop goes on, as with the bar's commands.
            runCommandShowingErrors(found->second);
        }
    }
    // A key held when the menu opened may have been released while the menu had
    // the input: the window gets the input back, and the dispatcher's activation
    // path ends a held-key operation whose key is up.
    auto* cursor = System::Singleton<MouseCursor>::getInstance();
    auto* windows = System::Singleton<WindowService>::getInstance();
    if (cursor != nullptr && windows != nullptr && windows->getMainWindow() != nullptr) {
        Platform::Ui::Message activate;
        activate.type = Platform::Ui::MessageType::Activate;
        activate.flag = true;
        (void)cursor->procMessage(*windows->getMainWindow(), activate);
    }
}

}  // namespace Window
