/*
 * Wraps a QMenu whose entries carry integer ids, and adds two helpers for windows. Items are
 * QActions with the id in their data; changes by id go through Impl::find, and places by index
 * through Impl::before. popup blocks until the menu closes and returns the id, which
 * popupAsCommand forwards to the window.
 */
#include "platform/ui/SystemMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include <vector>

#include "platform/ui/Window.h"

namespace Platform::Ui {

// subMenus is declared last and so destroyed first, while menu still lives for their actions to be
// taken out of.
struct SystemMenu::Impl {
    QMenu menu;
    std::vector<std::unique_ptr<SystemMenu>> subMenus;

    // Searches this level only and returns the first match. Separators and sub-menus are skipped
    // because their empty data reads as 0 and would match id 0.
    QAction* find(int id) const
    {
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator() && action->menu() == nullptr && action->data().toInt() == id) {
                return action;
            }
        }
        return nullptr;
    }
    // Null makes Qt append: with three entries, 1 inserts before the second, while 3 or -1 go to
    // the end.
    QAction* before(int position) const
    {
        const QList<QAction*> actions = menu.actions();
        return position >= 0 && position < actions.size() ? actions[position] : nullptr;
    }
};

SystemMenu::SystemMenu() : impl_(std::make_unique<Impl>()) {}

SystemMenu::~SystemMenu() = default;

void SystemMenu::insertItem(int id, const std::wstring& caption, int position)
{
    auto* action = new QAction(QString::fromStdWString(caption), &impl_->menu);
    action->setData(id);
    impl_->menu.insertAction(impl_->before(position), action);
}

void SystemMenu::insertSeparator(int position)
{
    impl_->menu.insertSeparator(impl_->before(position));
}

SystemMenu& SystemMenu::appendSubMenu(const std::wstring& caption)
{
    // The vector holds pointers, so returned references survive later growth; addMenu takes no
    // ownership.
    impl_->subMenus.push_back(std::make_unique<SystemMenu>());
    SystemMenu& sub = *impl_->subMenus.back();
    sub.impl_->menu.setTitle(QString::fromStdWString(caption));
    impl_->menu.addMenu(&sub.impl_->menu);
    return sub;
}

void SystemMenu::setEnabled(int id, bool enabled)
{
    if (QAction* action = impl_->find(id)) {
        action->setEnabled(enabled);
    }
}

void SystemMenu::setChecked(int id, bool checked)
{
    if (QAction* action = impl_->find(id)) {
        // Qt ignores setChecked on an action that is not checkable.
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

int SystemMenu::itemCount() const
{
    return static_cast<int>(impl_->menu.actions().size());
}

int SystemMenu::itemId(int index) const
{
    QAction* action = impl_->before(index);
    return action == nullptr || action->isSeparator() || action->menu() != nullptr ? 0 : action->data().toInt();
}

std::wstring SystemMenu::itemCaption(int index) const
{
    QAction* action = impl_->before(index);
    return action == nullptr ? std::wstring() : action->text().toStdWString();
}

bool SystemMenu::isItemEnabled(int id) const
{
    QAction* action = impl_->find(id);
    return action != nullptr && action->isEnabled();
}

bool SystemMenu::isItemChecked(int id) const
{
    QAction* action = impl_->find(id);
    return action != nullptr && action->isChecked();
}

int SystemMenu::popup(Window& window, int x, int y)
{
    const double ratio = window.devicePixelRatio();
    window.clientToScreen(x, y);
    // exec takes logical pixels: x 300 at ratio 1.5 becomes 200. A choice inside a sub-menu is
    // returned too.
    QAction* chosen = impl_->menu.exec(QPoint(static_cast<int>(x / ratio), static_cast<int>(y / ratio)));
    return chosen == nullptr ? 0 : chosen->data().toInt();
}

void SystemMenu::popupAsCommand(Window& window, int x, int y)
{
    const int id = popup(window, x, y);
    if (id != 0) {
        Message message;
        message.type = MessageType::SysCommand;
        message.key = id;
        window.sendMessage(message);
    }
}

QMenu* SystemMenu::menu() const
{
    return &impl_->menu;
}

// Both windows need a widget. Reparenting hides the window, so the caller has to show it
// afterwards.
void setOwnedWindowFrame(Window& window, Window& owner, int floatable)
{
    Qt::WindowFlags flags = Qt::Window;
    if (floatable == 2) {
        flags |= Qt::FramelessWindowHint;
    } else {
        // CustomizeWindowHint drops the default title controls, so just the listed ones are asked
        // for, without a minimise button.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint;
    }
    // A parent with the window flag stays a top-level window, owned by the parent.
    window.widget()->setParent(owner.widget(), flags);
}

void hideWindow(Window& window)
{
    window.widget()->hide();
}

}  // namespace Platform::Ui
