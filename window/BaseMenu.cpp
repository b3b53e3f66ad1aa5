/*
 * Builds popup menus on platform handles and ties their items to callables. All nodes of a tree
 * share one root: registerCommand stores a callable there under a fresh id, and insertItem appends
 * an item carrying that id to the node's own menu. Platform calls that fail while building are
 * thrown as exceptions.
 */
#include "window/BaseMenu.h"

#include <limits>

#include "core/Exception.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"

namespace Window {

std::wstring translateMenuCaption(const std::wstring& caption)
{
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    if (translate == nullptr || !Translate::TranslateService::isActive()) {
        return caption;
    }
    return translate->translateMenu(caption.c_str());
}

MenuItem& MenuItem::setRadioCheck()
{
    (void)Platform::Ui::setItemRadio(menu, commandId);
    return *this;
}

BaseMenu::BaseMenu(BaseMenu& parent, const std::wstring& caption) : root(parent.root)
{
    menu = Platform::Ui::createPopupMenu();
    if (!menu.isAlive()) {
        throw System::makeLastErrorException("CreatePopupMenu", "Window::BaseMenu::BaseMenu");
    }
    if (!Platform::Ui::insertSubMenu(parent.menu, -1, menu, translateMenuCaption(caption))) {
        // The parent did not take the new menu, so it is destroyed here; a constructor that throws
        // gets no destructor call.
        Platform::Ui::destroyMenu(menu);
        throw System::makeLastErrorException("InsertMenu", "Window::BaseMenu::BaseMenu");
    }
}

std::int32_t BaseMenu::registerCommand(std::function<void()> command)
{
    // Tested before the increment, which would overflow at the largest value. Ids run 40000, 40001
    // and so on across the whole tree.
    if (root->nextCommandId == std::numeric_limits<std::int32_t>::max()) {
        throw System::makeException("Window::BaseMenu::registerCommand", "menu command ids exhausted.");
    }
    const std::int32_t id = root->nextCommandId++;
    root->commands.emplace(id, std::move(command));
    return id;
}

MenuItem BaseMenu::insertItem(const std::wstring& caption, std::function<void()> command)
{
    const std::int32_t id = registerCommand(std::move(command));
    if (!Platform::Ui::appendItem(menu, id, translateMenuCaption(caption))) {
        throw System::makeLastErrorException("InsertMenu", "Window::BaseMenu::insertItem");
    }
    return {menu, id};
}

void BaseMenu::insertSeparator()
{
    if (!Platform::Ui::appendSeparator(menu)) {
        throw System::makeLastErrorException("InsertMenu", "Window::BaseMenu::insertSeparator");
    }
}

int BaseMenu::getSubMenuPosition(const BaseMenu& node) const
{
    const int count = Platform::Ui::itemCount(menu);
    for (int position = 0; position < count; ++position) {
        // A node whose menu is not alive matches no item and gives -1.
        if (node.menu.isAlive() && Platform::Ui::subMenuAt(menu, position) == node.menu) {
            return position;
        }
    }
    return -1;
}

bool RootMenu::hasCommand(std::int32_t id) const
{
    const auto found = commands.find(id);
    // An empty callable counts as missing, since calling it would throw.
    return found != commands.end() && static_cast<bool>(found->second);
}

}  // namespace Window
