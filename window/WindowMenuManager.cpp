/*
 * Ties menu items to their callables through command ids. The builder adds items and lists through
 * the top menus, which leaves commands, conditions and list records in the manager's tables. When
 * a menu opens, refreshMenus asks those tables and updates the bar; when an item is chosen,
 * runCommand looks up its id. A rebuild deletes the items, drops their shortcuts and table entries
 * and runs the builder again, so an Item or ItemList pointer from before a rebuild must not be
 * used after it.
 */
#include "window/WindowMenuManager.h"

#include <algorithm>
#include <cwchar>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "platform/ui/Window.h"
#include "window/Shortcut.h"
#include "window/WindowHooks.h"

namespace Window {

namespace {

// The index is the place in the bar. The texts are the untranslated names: translateMenuCaption
// turns them into what the bar shows, so they serve as keys and must match the translation's.
constexpr const wchar_t* kTopMenuNames[WindowMenuManager::kTopMenuCount] = {L"ファイル", L"編集", L"表示", L"設定",
                                                                            L"その他"};

// The numbered caption in its buffer of 260 characters; longer text is cut.
std::wstring numberedCaption(int number, const std::wstring& entry)
{
    wchar_t buffer[260];
    std::swprintf(buffer, 260, L"&%d %ls", number, entry.c_str());
    // Ends the text even when swprintf ran out of room, so building the returned string cannot
    // read past the buffer.
    buffer[259] = L'\0';
    return buffer;
}

}  // namespace

// ---------------------------------------------------------------- WindowMenu

WindowMenu::WindowMenu(WindowMenuManager& bar, const wchar_t* name, int position)
    : BaseMenu(bar, name), name(name), position(position), manager_(&bar)
{
}

// A sub-menu takes over its parent's name, so items at any depth build their shortcut names from
// the top menu. It has no place in the bar, hence position -1.
WindowMenu::WindowMenu(WindowMenu& parent, const std::wstring& caption)
    : BaseMenu(parent, caption), name(parent.name), position(-1), manager_(parent.manager_)
{
}

WindowMenu::Item WindowMenu::insertItem(const std::wstring& caption, std::function<void()> command)
{
    // The returned Item is a small value; what its setters store goes into the manager's tables
    // under the id, so the Item itself may be dropped.
    const MenuItem item = BaseMenu::insertItem(caption, std::move(command));
    return {item.menu, item.commandId, name, manager_};
}

WindowMenu WindowMenu::createSubMenu(const std::wstring& caption)
{
    return WindowMenu(*this, caption);
}

// Registers one command per reserved id. With count 3 the ids firstId, firstId + 1 and firstId + 2
// run select(0), select(1) and select(2). updateItemList counts up from firstId, so no other
// command may be registered in between.
WindowMenu::ItemList* WindowMenu::addItemList(int count, std::function<void(int)> select,
                                              std::function<std::vector<std::wstring>()> provider)
{
    // The first id is registered outside the loop, so a count of zero or less has to become 1 to
    // agree with it.
    count = std::max(count, 1);
    auto list = std::make_unique<ItemList>();
    // One callable shared by the whole block, so state that select keeps is the same for every
    // entry.
    auto shared = std::make_shared<std::function<void(int)>>(std::move(select));
    list->firstId = registerCommand([shared] { (*shared)(0); });
    for (int i = 1; i < count; ++i) {
        registerCommand([shared, i] { (*shared)(i); });
    }
    list->menu = menu;
    list->count = count;
    list->provider = std::move(provider);
    manager_->itemLists.push_back(std::move(list));
    // The list lies on the heap, so this pointer stays good while the vector grows; resetMenus
    // ends it.
    return manager_->itemLists.back().get();
}

void WindowMenu::updateCaption()
{
    (void)Platform::Ui::setPositionText(root->menu, position, translateMenuCaption(name));
}

void WindowMenu::DeleteMenuItem()
{
    while (Platform::Ui::itemCount(menu) > 0) {
        // A failed delete leaves the count as it was, so without the throw this loop would not
        // end.
        if (!Platform::Ui::deleteItemAt(menu, 0)) {
            throw System::makeLastErrorException("DeleteMenu", "Window::WindowMenu::DeleteMenuItem");
        }
    }
}

void WindowMenu::replaceItemText(const Platform::Ui::MenuHandle& bar, std::int32_t commandId,
                                 const std::wstring& text)
{
    // The part from the tab on is the key text and is kept: "Old\tCtrl+S" with the new text "New"
    // becomes "New\tCtrl+S". An item without a tab gets the new text alone.
    const std::wstring current = Platform::Ui::itemText(bar, commandId).value_or(std::wstring());
    const auto tab = current.find(L'\t');
    (void)Platform::Ui::setItemText(bar, commandId, text + (tab == std::wstring::npos ? L"" : current.substr(tab)));
}

WindowMenu::Item& WindowMenu::Item::setEnableCondition(std::function<bool()> condition)
{
    // refreshMenus calls the condition without testing it, so it must not be empty, and what it
    // captures must live until the bar is reset.
    manager->enableConditions.emplace(commandId, std::move(condition));
    return *this;
}

WindowMenu::Item& WindowMenu::Item::setCheckCondition(std::function<bool()> condition)
{
    manager->checkConditions.emplace(commandId, std::move(condition));
    return *this;
}

std::wstring WindowMenu::Item::getShortcutName() const
{
    // The text is read back from the menu, so the name depends on the interface language and on
    // the item's text at the time of the call.
    return translateMenuCaption(name) + L":" + Platform::Ui::itemText(menu, commandId).value_or(std::wstring());
}

WindowMenu::Item& WindowMenu::Item::registerShortcut(std::int32_t defaultCode)
{
    if (auto* shortcuts = System::Singleton<ShortcutManager>::getInstance()) {
        // The command id stored here is what resetMenus later recognises the entry by.
        shortcuts->registerShortcut(getShortcutName(), defaultCode, {}, menu, commandId);
    }
    return *this;
}

// Rebuilds the sub-menu from its provider: cleared, asked, cut to the reserved ids, then filled.
// Numbered lists show each entry flat, while the other form knows separators and, when grouped is
// set, sub-menus.
void WindowMenu::ItemList::updateItemList(bool numbered)
{
    if (registered) {
        return;
    }
    while (Platform::Ui::itemCount(menu) > 0) {
        if (!Platform::Ui::deleteItemAt(menu, 0)) {
            throw System::makeLastErrorException("DeleteMenu", "Window::WindowMenu::DeleteMenuItem");
        }
    }
    std::vector<std::wstring> entries = provider();
    if (entries.size() > static_cast<std::size_t>(count)) {
        // The ids past the block belong to other commands.
        if (!warned_) {
            // The list is rebuilt at each opening, so the warning is given once per list.
            warned_ = true;
            System::Log::warn("Window::WindowMenu::ItemList::updateItemList",
                              "item list longer than its reserved ids. entries=%zu shown=%d", entries.size(), count);
        }
        entries.resize(static_cast<std::size_t>(count));
    }
    const char* const place = "Window::WindowMenu::ItemList::updateItemList";
    std::int32_t id = firstId;
    if (numbered) {
        for (const std::wstring& entry : entries) {
            // The number counts from 1 while select counts from 0: the entry on firstId shows 1
            // and runs select(0).
            if (!Platform::Ui::appendItem(menu, id, numberedCaption(id - firstId + 1, entry))) {
                throw System::makeLastErrorException("AppendMenu", place);
            }
            ++id;
        }
        return;
    }
    std::vector<std::pair<std::wstring, Platform::Ui::MenuHandle>> groups;
    for (const std::wstring& entry : entries) {
        // The search starts at index 1, so a leading backslash makes no empty group. "Tools\Ruler"
        // gives slash 5, group "Tools" and item "Ruler"; "ab\" has nothing behind the slash and
        // stays a plain item.
        const auto slash = entry.size() > 2 ? entry.find(L'\\', 1) : std::wstring::npos;
        if (grouped && slash != std::wstring::npos && slash + 1 < entry.size()) {
            const std::wstring group = entry.substr(0, slash);
            auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == group; });
            if (found == groups.end()) {
                Platform::Ui::MenuHandle popup = Platform::Ui::createPopupMenu();
                if (!popup.isAlive()) {
                    throw System::makeLastErrorException("CreatePopupMenu", place);
                }
                // Groups gather behind the item at index 0 in the order they first appear: the
                // first goes to position 1, the second to 2.
                const int position = static_cast<int>(groups.size()) + 1;
                if (!Platform::Ui::insertSubMenu(menu, position, popup, group)) {
                    // Until it is inserted the popup belongs to no menu, so deleting the list's
                    // items would not reach it.
                    Platform::Ui::destroyMenu(popup);
                    throw System::makeLastErrorException("InsertMenu", place);
                }
                groups.emplace_back(group, popup);
                found = groups.end() - 1;
            }
            if (!Platform::Ui::appendItem(found->second, id, entry.substr(slash + 1))) {
                throw System::makeLastErrorException("AppendMenu", place);
            }
        } else if (entry.empty() && !grouped) {
            if (!Platform::Ui::appendSeparator(menu)) {
                throw System::makeLastErrorException("AppendMenu", place);
            }
        } else if (!Platform::Ui::appendItem(menu, id, entry)) {
            throw System::makeLastErrorException("AppendMenu", place);
        }
        // Separators use up an id too; that keeps entry i on the command that runs select(i).
        ++id;
    }
}

void WindowMenu::ItemList::registerShortcuts(const WindowMenu& top, const wchar_t* subName)
{
    // Must come before registered is set, since updateItemList returns at once for a registered
    // list and the menu would stay empty.
    updateItemList(false);
    registered = true;
    auto* shortcuts = System::Singleton<ShortcutManager>::getInstance();
    if (shortcuts == nullptr) {
        return;
    }
    // The provider is asked a second time and entries are matched to ids by index, so it has to
    // give the same order as for the build above.
    std::vector<std::wstring> entries = provider();
    entries.resize(std::min(entries.size(), static_cast<std::size_t>(count)));
    std::wstring prefix = translateMenuCaption(top.name) + L":";
    if (subName != nullptr) {
        prefix += translateMenuCaption(subName) + L"\\";
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].empty()) {
            // The index counts empty entries too, so the id agrees with the one updateItemList
            // gave the item.
            shortcuts->registerShortcut(prefix + entries[i], 0, {}, menu, firstId + static_cast<std::int32_t>(i));
        }
    }
}

// ---------------------------------------------------------------- WindowMenuManager

WindowMenuManager::WindowMenuManager() : RootMenu(Platform::Ui::createMenuBar())
{
    if (!menu.isAlive()) {
        throw System::makeLastErrorException("CreateMenu", "Window::WindowMenuManager::WindowMenuManager");
    }
    for (int position = 0; position < kTopMenuCount; ++position) {
        topMenus_.push_back(std::make_unique<WindowMenu>(*this, kTopMenuNames[position], position));
    }
}

WindowMenuManager::~WindowMenuManager()
{
    // Normally gone with the main window; a bar never shown goes here.
    Platform::Ui::destroyMenu(menu);
}

void WindowMenuManager::setWindowMenu(Platform::Ui::Window& window)
{
    menuWindow = &window;
    Platform::Ui::setWindowMenuBar(window, menu);
}

void WindowMenuManager::resetMenus()
{
    // The top menus themselves stay in the bar; their contents go.
    for (auto& top : topMenus_) {
        top->DeleteMenuItem();
    }
    if (auto* shortcuts = System::Singleton<ShortcutManager>::getInstance()) {
        // Entries of menu items carry their command id; the others have none.
        shortcuts->removeIf([](const Shortcut& entry) { return entry.commandId != 0; });
    }
    enableConditions.clear();
    checkConditions.clear();
    textProviders.clear();
    itemLists.clear();
    // Every command of the bar belonged to a deleted item. The ids are not
    // given out again, so a stale id finds nothing.
    commands.clear();
}

void WindowMenuManager::rebuildMenus()
{
    resetMenus();
    for (auto& top : topMenus_) {
        // Captions are renewed in place, by bar position, before the builder runs; without a
        // builder the top menus stay empty.
        top->updateCaption();
    }
    if (menuBuilder) {
        // A copy: a builder may replace itself.
        const std::function<void()> build = menuBuilder;
        build();
    }
}

// Works by command id from the bar, so items in sub-menus are reached as well. Conditions and
// providers must not add to or clear these tables, because the loops are walking through them.
void WindowMenuManager::refreshMenus()
{
    for (const auto& [id, condition] : enableConditions) {
        (void)Platform::Ui::setItemEnabled(menu, id, condition());
    }
    for (const auto& [id, condition] : checkConditions) {
        (void)Platform::Ui::setItemChecked(menu, id, condition());
    }
    for (const auto& [id, provider] : textProviders) {
        WindowMenu::replaceItemText(menu, id, provider());
    }
    for (const auto& list : itemLists) {
        list->updateItemList(true);
    }
}

bool WindowMenuManager::runCommand(std::int32_t id)
{
    const auto found = commands.find(id);
    if (found == commands.end() || !found->second) {
        return false;
    }
    // A copy: the command may rebuild the bar, which drops the table's callables.
    const std::function<void()> command = found->second;
    // The result tells whether a command was found, not whether it succeeded: a command that
    // raised an exception still gives true.
    runCommandShowingErrors(command);
    return true;
}

void WindowMenuManager::enableTopMenus(bool enabled)
{
    for (int position = 0; position < kTopMenuCount; ++position) {
        (void)Platform::Ui::setPositionEnabled(menu, position, enabled);
    }
}

}  // namespace Window
