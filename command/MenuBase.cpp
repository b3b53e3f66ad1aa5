/*
 * Looks up the bar entry once, at construction; without a window service the pointer stays null.
 */
#include "command/MenuBase.h"

#include "core/Singleton.h"
#include "window/WindowService.h"

namespace Menu {

MenuBase::MenuBase(int position)
{
    if (auto* windows = System::Singleton<Window::WindowService>::getInstance()) {
        menu_ = &windows->getTopMenu(position);
    }
}

MenuBase::~MenuBase() = default;

}  // namespace Menu
