#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "window/BaseMenu.h"

namespace Platform::Ui {
class Window;
}

namespace Window {

class WindowMenuManager;

// A top menu of the bar or a sub-menu of one.
class WindowMenu : public BaseMenu {
public:
    struct Item {
        Platform::Ui::MenuHandle menu;
        std::int32_t commandId = 0;
        // The top menu's Japanese name.
        const wchar_t* name = nullptr;
        WindowMenuManager* manager = nullptr;

        // Asked each time a menu of the bar opens; a second call keeps the first.
        Item& setEnableCondition(std::function<bool()> condition);
        Item& setCheckCondition(std::function<bool()> condition);
        Item& registerShortcut(std::int32_t defaultCode);
        // The top menu's name, ":" and the item's text as the menu shows it.
        std::wstring getShortcutName() const;
    };

    // Entries from a provider on a block of ids reserved in advance; the
    // sub-menu shows the list and nothing else.
    struct ItemList {
        Platform::Ui::MenuHandle menu;
        std::int32_t firstId = 0;
        // The reserved ids; more entries than this are not shown.
        std::int32_t count = 0;
        std::function<std::vector<std::wstring>()> provider;
        // Built once, with its entries registered as shortcuts; never rebuilt on opening.
        bool registered = false;
        // "group\item" goes into a sub-menu named by the group.
        bool grouped = false;

        void updateItemList(bool numbered);
        // Builds the list once and registers each entry that is not empty as a
        // shortcut without a key, named by the top menu, the sub-name and the entry.
        void registerShortcuts(const WindowMenu& top, const wchar_t* subName = nullptr);

    private:
        bool warned_ = false;
    };

    // A top menu appended to the bar.
    WindowMenu(WindowMenuManager& bar, const wchar_t* name, int position);

    Item insertItem(const std::wstring& caption, std::function<void()> command);
    WindowMenu createSubMenu(const std::wstring& caption);
    // Reserves count ids (at least one); entry i runs select(i).
    ItemList* addItemList(int count, std::function<void(int)> select,
                          std::function<std::vector<std::wstring>()> provider);
    // The bar item shows the translated name again.
    void updateCaption();
    // Deletes every item, sub-menus with them.
    void DeleteMenuItem();
    // Puts the text before the item's key part.
    static void replaceItemText(const Platform::Ui::MenuHandle& bar, std::int32_t commandId,
                                const std::wstring& text);

    const wchar_t* name = nullptr;
    // Index in the bar; -1 for a sub-menu.
    int position = -1;

private:
    WindowMenu(WindowMenu& parent, const std::wstring& caption);

    WindowMenuManager* manager_ = nullptr;
};

// The main window's menu bar with its five top menus, their command table and
// what is refreshed each time one of its menus opens.
class WindowMenuManager : public RootMenu {
public:
    static constexpr int kTopMenuCount = 5;

    WindowMenuManager();
    WindowMenuManager(const WindowMenuManager&) = delete;
    WindowMenuManager& operator=(const WindowMenuManager&) = delete;

    // Shows the bar on the window.
    void setWindowMenu(Platform::Ui::Window& window);
    // Empties the bar for a rebuild. Ids keep counting up; the deleted items'
    // commands and shortcuts go.
    void resetMenus();
    // Empties the bar, renews the top captions and has the menus build their items
    // again, after a change of the interface language or of the layouts.
    void rebuildMenus();
    // What fills the five top menus, in bar order; set by the menus while they exist.
    std::function<void()> menuBuilder;
    // Before a menu of the bar opens: enable and check marks, texts, numbered lists.
    void refreshMenus();
    // Runs the command of the id; false when there is none. An exception it
    // raises is logged and shown, and the loop goes on.
    bool runCommand(std::int32_t id);
    // Enables or greys the five top menus.
    void enableTopMenus(bool enabled);

    WindowMenu& getTopMenu(int position) { return *topMenus_.at(static_cast<std::size_t>(position)); }

    Platform::Ui::Window* menuWindow = nullptr;
    std::unordered_map<std::int32_t, std::function<bool()>> enableConditions;
    std::unordered_map<std::int32_t, std::function<bool()>> checkConditions;
    std::unordered_map<std::int32_t, std::function<std::wstring()>> textProviders;
    std::vector<std::unique_ptr<WindowMenu::ItemList>> itemLists;

protected:
    ~WindowMenuManager();

private:
    std::vector<std::unique_ptr<WindowMenu>> topMenus_;
};

}  // namespace Window
