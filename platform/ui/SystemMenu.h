#pragma once

#include <memory>
#include <string>

class QMenu;

namespace Platform::Ui {

class Window;

// A popup menu of command ids: the window menu of a panel and the own menu of
// a floating window, whose title controls open it (the window manager's menu
// cannot take items). Choosing an item only reports its id; the caller runs
// the command after the popup has returned.
class SystemMenu {
public:
    SystemMenu();
    ~SystemMenu();
    SystemMenu(const SystemMenu&) = delete;
    SystemMenu& operator=(const SystemMenu&) = delete;

    // At position (an index among the menu's entries), or at the end when out of range.
    void insertItem(int id, const std::wstring& caption, int position = -1);
    void insertSeparator(int position = -1);
    // A sub-menu appended at the end; owned by this menu.
    SystemMenu& appendSubMenu(const std::wstring& caption);
    void setEnabled(int id, bool enabled);
    // Radio marks show as check marks, as the toolkit draws both alike.
    void setChecked(int id, bool checked);
    int itemCount() const;
    // The id of the item at the index, 0 for a separator or a sub-menu.
    int itemId(int index) const;
    std::wstring itemCaption(int index) const;
    bool isItemEnabled(int id) const;
    bool isItemChecked(int id) const;

    // Shows the menu at a client point of the window and waits; 0 when nothing was chosen.
    int popup(Window& window, int x, int y);
    // Sends the chosen id as a SysCommand message to the window.
    void popupAsCommand(Window& window, int x, int y);

    QMenu* menu() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Makes the window a top-level window owned by the owner (kept above it, never
// in the task list). floatable 1: a caption with close and maximise buttons;
// floatable 2: no frame, the panel draws its own title.
void setOwnedWindowFrame(Window& window, Window& owner, int floatable);
// Hides a top-level window without destroying it.
void hideWindow(Window& window);

}  // namespace Platform::Ui
