#include "platform/ui/Menu.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVariant>

#include <set>

#include "platform/ui/GuiApplication.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessage.h"

namespace Platform::Ui {

QAction* findCommandAction(QWidget* menu, std::int32_t id);

struct MenuHandle::Guard {
    QPointer<QWidget> widget;
};

MenuHandle::MenuHandle(QWidget* widget)
{
    if (widget != nullptr) {
        guard_ = std::make_shared<Guard>(Guard{widget});
    }
}

namespace {

const char* const kCommandProperty = "quelmo2Command";
// Set on a menu whose handle is gone while the object itself waits for its deletion.
const char* const kDestroyedProperty = "quelmo2Destroyed";

}  // namespace

QWidget* MenuHandle::widget() const
{
    QWidget* widget = guard_ ? guard_->widget.data() : nullptr;
    return widget != nullptr && !widget->property(kDestroyedProperty).toBool() ? widget : nullptr;
}

namespace {

std::int32_t commandOf(const QAction* action)
{
    const QVariant value = action->property(kCommandProperty);
    return value.isValid() ? value.toInt() : 0;
}

// The window whose bar holds the menu; null for a context menu.
Window* barWindowOf(QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<QMenuBar*>(widget) != nullptr) {
            return Window::fromWidget(widget->parentWidget());
        }
        if (qobject_cast<QMenu*>(widget) == nullptr) {
            return nullptr;
        }
    }
    return nullptr;
}

void sendToBarWindow(QWidget* menu, MessageType type, std::int32_t id)
{
    if (Window* window = barWindowOf(menu)) {
        Message message;
        message.type = type;
        message.key = id;
        // No exception may cross the toolkit; one that escapes ends the loop.
        runGuarded([window, &message] { window->sendMessage(message); });
    }
}

struct Found {
    QWidget* menu = nullptr;
    QAction* action = nullptr;
};

Found findCommand(QWidget* menu, std::int32_t id)
{
    if (menu == nullptr || id == 0) {
        return {};
    }
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (Found found = findCommand(sub, id); found.action != nullptr) {
                return found;
            }
        } else if (!action->isSeparator() && commandOf(action) == id) {
            return {menu, action};
        }
    }
    return {};
}

}  // namespace

QAction* findCommandAction(QWidget* menu, std::int32_t id)
{
    return findCommand(menu, id).action;
}

namespace {

QAction* actionAt(MenuHandle menu, int position)
{
    QWidget* widget = menu.widget();
    if (widget == nullptr || position < 0) {
        return nullptr;
    }
    const QList<QAction*> actions = widget->actions();
    return position < actions.size() ? actions[position] : nullptr;
}

// A key held down from before a menu opened reaches it as repeats only. They may move the
// highlight but choose, close or jump to nothing: a Return still held from the box before ran
// the first entry of the File menu that a click had just opened. A key whose press one of the
// open menus took is the user's, whatever its repeats look like: typed fast, a release and the
// next press of the same key carry one time stamp and the toolkit marks the press a repeat, and
// the second of two quick Returns (one opening a sub-menu, one choosing in it) was dropped.
class HeldKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // One state for all menus: a press taken by a menu is often released in its sub-menu.
        static KeysSeen seen;
        if (event->type() == QEvent::Show && QApplication::activePopupWidget() == nullptr) {
            // The first menu of a new chain: no key down now was pressed in it.
            seen = KeysSeen();
        } else if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            seen.lastReleaseKey = key->key();
            seen.lastReleaseTime = key->timestamp();
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (!isRepeat(seen, *key)) {
                seen.pressed.insert(key->key());
            } else if (seen.pressed.count(key->key()) == 0 && !movesHighlight(key->key())) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct KeysSeen {
        // Keys pressed while a menu of this chain was open.
        std::set<int> pressed;
        int lastReleaseKey = 0;
        std::uint64_t lastReleaseTime = 0;
    };

    // The display repeats a held key as a release and a press at the same moment, a millisecond
    // apart at most; the toolkit marks only some of those presses as repeats.
    static bool isRepeat(const KeysSeen& seen, const QKeyEvent& key)
    {
        if (key.isAutoRepeat()) {
            return true;
        }
        const std::uint64_t time = key.timestamp();
        return key.key() == seen.lastReleaseKey && time != 0 && time >= seen.lastReleaseTime &&
               time - seen.lastReleaseTime <= 1;
    }

    static bool movesHighlight(int key)
    {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
        }
    }
};

QMenu* makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setSeparatorsCollapsible(false);
    menu->setToolTipsVisible(false);
    menu->installEventFilter(new HeldKeyFilter(menu));
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [menu] { sendToBarWindow(menu, MessageType::InitMenuPopup, 0); });
    return menu;
}

}  // namespace

MenuHandle createMenuBar()
{
    auto* bar = new QMenuBar();
    bar->setNativeMenuBar(false);
    return MenuHandle(bar);
}

MenuHandle createPopupMenu()
{
    return MenuHandle(makeMenu(nullptr));
}

namespace {

// A command chosen from a menu runs inside that menu's own key or mouse handling, and it may
// rebuild the bar (a saved layout lists itself at once); the toolkit goes on using the menu
// after the command returns, so the object is only detached here and deleted once the loop
// is back. Handles see it gone at once.
void retireMenu(QWidget* menu)
{
    if (auto* popup = qobject_cast<QMenu*>(menu)) {
        if (QWidget* owner = popup->parentWidget()) {
            owner->removeAction(popup->menuAction());
        }
    }
    menu->hide();
    menu->setProperty(kDestroyedProperty, true);
    menu->deleteLater();
}

}  // namespace

void destroyMenu(MenuHandle menu)
{
    if (QWidget* widget = menu.widget()) {
        retireMenu(widget);
    }
}

bool insertSubMenu(MenuHandle parent, int position, MenuHandle child, const std::wstring& caption)
{
    QWidget* owner = parent.widget();
    auto* sub = qobject_cast<QMenu*>(child.widget());
    if (owner == nullptr || sub == nullptr || sub == owner) {
        return false;
    }
    sub->setParent(owner, sub->windowFlags());
    sub->setTitle(QString::fromStdWString(caption));
    QAction* before = actionAt(parent, position);
    owner->insertAction(before, sub->menuAction());
    return true;
}

bool appendItem(MenuHandle menu, std::int32_t commandId, const std::wstring& caption)
{
    QWidget* owner = menu.widget();
    if (owner == nullptr) {
        return false;
    }
    auto* action = new QAction(QString::fromStdWString(caption), owner);
    action->setProperty(kCommandProperty, QVariant(static_cast<qint32>(commandId)));
    // Shown only; the program's key table runs the commands.
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, owner,
                     [owner, commandId] { sendToBarWindow(owner, MessageType::Command, commandId); });
    owner->addAction(action);
    return true;
}

bool appendSeparator(MenuHandle menu)
{
    QWidget* owner = menu.widget();
    if (owner == nullptr) {
        return false;
    }
    auto* action = new QAction(owner);
    action->setSeparator(true);
    owner->addAction(action);
    return true;
}

int itemCount(MenuHandle menu)
{
    QWidget* widget = menu.widget();
    return widget == nullptr ? -1 : static_cast<int>(widget->actions().size());
}

bool deleteItemAt(MenuHandle menu, int position)
{
    QAction* action = actionAt(menu, position);
    if (action == nullptr) {
        return false;
    }
    QMenu* sub = action->menu();
    if (sub != nullptr && sub->parentWidget() == menu.widget()) {
        retireMenu(sub);  // takes its opening item along
        return true;
    }
    menu.widget()->removeAction(action);
    if (action->parent() == menu.widget()) {
        action->deleteLater();  // it may be the item whose command is running
    }
    return true;
}

MenuHandle subMenuAt(MenuHandle menu, int position)
{
    QAction* action = actionAt(menu, position);
    return MenuHandle(action != nullptr ? action->menu() : nullptr);
}

std::optional<std::wstring> itemText(MenuHandle menu, std::int32_t commandId)
{
    const Found found = findCommand(menu.widget(), commandId);
    if (found.action == nullptr) {
        return std::nullopt;
    }
    return found.action->text().toStdWString();
}

bool setItemText(MenuHandle menu, std::int32_t commandId, const std::wstring& text)
{
    const Found found = findCommand(menu.widget(), commandId);
    if (found.action == nullptr) {
        return false;
    }
    found.action->setText(QString::fromStdWString(text));
    return true;
}

bool setItemEnabled(MenuHandle menu, std::int32_t commandId, bool enabled)
{
    const Found found = findCommand(menu.widget(), commandId);
    if (found.action == nullptr) {
        return false;
    }
    found.action->setEnabled(enabled);
    return true;
}

bool isItemEnabled(MenuHandle menu, std::int32_t commandId)
{
    const Found found = findCommand(menu.widget(), commandId);
    return found.action != nullptr && found.action->isEnabled();
}

bool setItemChecked(MenuHandle menu, std::int32_t commandId, bool checked)
{
    const Found found = findCommand(menu.widget(), commandId);
    if (found.action == nullptr) {
        return false;
    }
    found.action->setCheckable(true);
    found.action->setChecked(checked);
    return true;
}

bool isItemChecked(MenuHandle menu, std::int32_t commandId)
{
    const Found found = findCommand(menu.widget(), commandId);
    return found.action != nullptr && found.action->isChecked();
}

namespace {

// Joins the action to the choice of one (none checked allowed) of the radio
// items before it; a separator or a plain item in between starts a new choice,
// and so does every action that does not join.
void makeRadio(QWidget* menu, QAction* action, bool join)
{
    const QList<QAction*> actions = menu->actions();
    const qsizetype index = actions.indexOf(action);
    QActionGroup* group = join && index > 0 ? actions[index - 1]->actionGroup() : nullptr;
    if (group == nullptr) {
        group = new QActionGroup(menu);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    action->setCheckable(true);
    group->addAction(action);
}

}  // namespace

bool setItemRadio(MenuHandle menu, std::int32_t commandId)
{
    const Found found = findCommand(menu.widget(), commandId);
    if (found.action == nullptr) {
        return false;
    }
    makeRadio(found.menu, found.action, true);
    return true;
}

bool isItemRadio(MenuHandle menu, std::int32_t commandId)
{
    const Found found = findCommand(menu.widget(), commandId);
    return found.action != nullptr && found.action->actionGroup() != nullptr;
}

bool setPositionRadio(MenuHandle menu, int position)
{
    QAction* action = actionAt(menu, position);
    if (action == nullptr) {
        return false;
    }
    makeRadio(menu.widget(), action, false);
    return true;
}

bool isPositionRadio(MenuHandle menu, int position)
{
    QAction* action = actionAt(menu, position);
    return action != nullptr && action->actionGroup() != nullptr;
}

bool setPositionChecked(MenuHandle menu, int position, bool checked)
{
    QAction* action = actionAt(menu, position);
    if (action == nullptr) {
        return false;
    }
    action->setCheckable(true);
    action->setChecked(checked);
    return true;
}

bool isPositionChecked(MenuHandle menu, int position)
{
    QAction* action = actionAt(menu, position);
    return action != nullptr && action->isChecked();
}

bool setPositionEnabled(MenuHandle menu, int position, bool enabled)
{
    QAction* action = actionAt(menu, position);
    if (action == nullptr) {
        return false;
    }
    // A sub-menu follows its own widget's state, which enabling the window again
    // would restore; disabled explicitly, it stays greyed.
    if (QMenu* sub = action->menu()) {
        sub->setEnabled(enabled);
    }
    action->setEnabled(enabled);
    return true;
}

bool isPositionEnabled(MenuHandle menu, int position)
{
    QAction* action = actionAt(menu, position);
    return action != nullptr && action->isEnabled();
}

bool setPositionText(MenuHandle menu, int position, const std::wstring& text)
{
    QAction* action = actionAt(menu, position);
    if (action == nullptr) {
        return false;
    }
    action->setText(QString::fromStdWString(text));
    return true;
}

std::wstring positionText(MenuHandle menu, int position)
{
    QAction* action = actionAt(menu, position);
    return action != nullptr ? action->text().toStdWString() : std::wstring();
}

std::int32_t positionCommand(MenuHandle menu, int position)
{
    QAction* action = actionAt(menu, position);
    return action != nullptr && action->menu() == nullptr ? commandOf(action) : 0;
}

bool isSeparatorAt(MenuHandle menu, int position)
{
    QAction* action = actionAt(menu, position);
    return action != nullptr && action->isSeparator();
}

void setWindowMenuBar(Window& window, MenuHandle bar)
{
    window.setMenuBar(qobject_cast<QMenuBar*>(bar.widget()));
}

void cursorScreenPosition(int& x, int& y)
{
    const QPoint point = QCursor::pos();
    x = point.x();
    y = point.y();
}

std::int32_t trackPopupMenu(MenuHandle menu, Window* owner)
{
    auto* popup = qobject_cast<QMenu*>(menu.widget());
    if (popup == nullptr) {
        return 0;
    }
    if (owner != nullptr && popup->parentWidget() == nullptr) {
        // A transient of the main window, so the window manager keeps it above it.
        popup->setParent(owner->widget(), popup->windowFlags());
    }
    QAction* chosen = popup->exec(QCursor::pos());
    return chosen != nullptr ? commandOf(chosen) : 0;
}

}  // namespace Platform::Ui

namespace Platform::Ui {

bool triggerItem(MenuHandle menu, std::int32_t commandId)
{
    QAction* action = findCommandAction(menu.widget(), commandId);
    if (action == nullptr || !action->isEnabled()) {
        return false;
    }
    action->trigger();
    return true;
}

bool hasToolkitShortcut(MenuHandle menu, int position)
{
    QWidget* widget = menu.widget();
    if (widget == nullptr || position < 0 || position >= widget->actions().size()) {
        return false;
    }
    return !widget->actions()[position]->shortcuts().isEmpty();
}

bool popupBarMenu(MenuHandle bar, int position)
{
    QWidget* widget = bar.widget();
    if (widget == nullptr || position < 0 || position >= widget->actions().size()) {
        return false;
    }
    QMenu* sub = widget->actions()[position]->menu();
    if (sub == nullptr) {
        return false;
    }
    // Opening a menu of the bar: aboutToShow runs the refresh.
    sub->popup(widget->mapToGlobal(QPoint(0, widget->height())));
    return true;
}

}  // namespace Platform::Ui
