#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace Platform::Ui {

class Window;

// A menu, a sub-menu or a menu bar. Like the window system's menu handles it
// may outlive its menu: operations on a menu that is gone do nothing and answer
// as for an empty menu.
class MenuHandle {
public:
    MenuHandle() = default;
    explicit MenuHandle(QWidget* widget);
    bool isAlive() const { return widget() != nullptr; }
    // Null once the menu is gone.
    QWidget* widget() const;
    bool operator==(const MenuHandle& other) const { return widget() == other.widget(); }

private:
    struct Guard;
    std::shared_ptr<Guard> guard_;
};

// Drawn by the toolkit itself, never handed to a desktop's global menu. Items
// carry their 32-bit command id; a key name follows the caption after a tab and
// is only shown: keys reach commands through the program's own table.
MenuHandle createMenuBar();
MenuHandle createPopupMenu();
// Destroys the menu with every sub-menu it holds.
void destroyMenu(MenuHandle menu);

// position -1, or past the end, appends. The parent owns the sub-menu from then on.
bool insertSubMenu(MenuHandle parent, int position, MenuHandle child, const std::wstring& caption);
bool appendItem(MenuHandle menu, std::int32_t commandId, const std::wstring& caption);
bool appendSeparator(MenuHandle menu);
// -1 for a menu that is gone.
int itemCount(MenuHandle menu);
// Deletes the item at the position; a sub-menu there goes with it.
bool deleteItemAt(MenuHandle menu, int position);
// The sub-menu opened by the item at the position, or none.
MenuHandle subMenuAt(MenuHandle menu, int position);

// By command id, searched through the sub-menus as well.
std::optional<std::wstring> itemText(MenuHandle menu, std::int32_t commandId);
bool setItemText(MenuHandle menu, std::int32_t commandId, const std::wstring& text);
bool setItemEnabled(MenuHandle menu, std::int32_t commandId, bool enabled);
bool isItemEnabled(MenuHandle menu, std::int32_t commandId);
bool setItemChecked(MenuHandle menu, std::int32_t commandId, bool checked);
bool isItemChecked(MenuHandle menu, std::int32_t commandId);
// The item joins the choice of one (none checked allowed) of the radio item
// right before it, or starts one, and draws a bullet.
bool setItemRadio(MenuHandle menu, std::int32_t commandId);
bool isItemRadio(MenuHandle menu, std::int32_t commandId);
// Chooses the item as a click would: a bar item sends its command; false when disabled or absent.
bool triggerItem(MenuHandle menu, std::int32_t commandId);

// By position in this menu only.
// The item at the position (a sub-menu's as well) draws its check as a bullet,
// in a choice of its own.
bool setPositionRadio(MenuHandle menu, int position);
bool isPositionRadio(MenuHandle menu, int position);
bool setPositionChecked(MenuHandle menu, int position, bool checked);
bool isPositionChecked(MenuHandle menu, int position);
bool setPositionEnabled(MenuHandle menu, int position, bool enabled);
bool isPositionEnabled(MenuHandle menu, int position);
bool setPositionText(MenuHandle menu, int position, const std::wstring& text);
std::wstring positionText(MenuHandle menu, int position);
// The command id of the item at the position; 0 for a separator or a sub-menu.
std::int32_t positionCommand(MenuHandle menu, int position);
bool isSeparatorAt(MenuHandle menu, int position);
// Shortcuts of the toolkit on the item at the position; the program sets none.
bool hasToolkitShortcut(MenuHandle menu, int position);

// A bar sends its window Command with the chosen item's id, and InitMenuPopup
// each time one of its menus (a sub-menu as well) is about to open.
void setWindowMenuBar(Window& window, MenuHandle bar);
// Opens the sub-menu at the position of the bar as a click would; false when there is none.
bool popupBarMenu(MenuHandle bar, int position);

// Where the pointer is, in desktop pixels.
void cursorScreenPosition(int& x, int& y);
// Shows the popup at the pointer over the owner (a transient child of it) until
// the user chooses or dismisses it; the chosen item's id, 0 when none.
std::int32_t trackPopupMenu(MenuHandle menu, Window* owner);

}  // namespace Platform::Ui
