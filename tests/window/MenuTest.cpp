/*
 * Checks context menus and the menu bar: how command ids are given out, how a choice reaches its
 * command, and how captions, states, item lists and shortcuts are renewed. Context menu tests
 * queue a key press and then call show, which opens the popup; bar tests mostly trigger an id
 * directly or run it through the window service. The bar's menus, its commands and the shortcut
 * table belong together, so several tests reset or rebuild the bar and look at all three. Commands
 * write to local vectors, which show what ran and in which order.
 */
#include "window/BaseMenu.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "core/ApplicationState.h"
#include "core/Exception.h"
#include "platform/ui/Menu.h"
#include "window/PopupMenu.h"
#include "window/WindowMenuManager.h"

// After the program's headers: the toolkit defines words they use.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

using Platform::Ui::MenuHandle;

// What a menu shows, one line per item: text, "-" for a separator,
// "name(...)" for a sub-menu with its items.
std::wstring layoutOf(const MenuHandle& menu)
{
    // Sub-menus are followed recursively, so a sub-menu between two items reads like "一, 下(三), 二".
    // Texts keep their & marks and key parts.
    std::wstring text;
    for (int i = 0; i < Platform::Ui::itemCount(menu); ++i) {
        text += i == 0 ? L"" : L", ";
        if (Platform::Ui::isSeparatorAt(menu, i)) {
            text += L"-";
        } else if (const MenuHandle sub = Platform::Ui::subMenuAt(menu, i); sub.isAlive()) {
            text += Platform::Ui::positionText(menu, i) + L"(" + layoutOf(sub) + L")";
        } else {
            text += Platform::Ui::positionText(menu, i);
        }
    }
    return text;
}

// Chooses the item of the open popup at the position, as Return on it would; -1 dismisses.
void chooseInOpenPopup(int position)
{
    // Must be called before the popup is shown: show does not return until the popup is closed, so
    // the choice has to be waiting in the queue for the popup's own event loop to run it.
    QTimer::singleShot(0, [position] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        if (position >= 0) {
            // Return triggers the active action, so it is set first. The position counts
            // separators and sub-menus too.
            menu->setActiveAction(menu->actions().at(position));
        }
        QKeyEvent key(QEvent::KeyPress, position >= 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &key);
    });
}

using MenuTest = MenuFixture;

TEST_F(MenuTest, ContextMenuIdsCountPerRootAndSubMenusTakeNone)
{
    // The second round expects the same ids, so each root popup starts again at 40000.
    for (int round = 0; round < 2; ++round) {
        Window::PopupMenu popup;
        std::vector<std::int32_t> ids;
        ids.push_back(popup.insertItem(L"一", [] {}).commandId);
        Window::BaseMenu sub(popup, L"下");
        ids.push_back(popup.insertItem(L"二", [] {}).commandId);
        ids.push_back(sub.insertItem(L"三", [] {}).commandId);
        // The sub-menu was made between the first two items and took no id, and its own item
        // continues the root's count.
        EXPECT_EQ(ids, (std::vector<std::int32_t>{40000, 40001, 40002})) << "round " << round;
        // The sub-menu does count as a position, though it has no id: it lies after the first
        // item.
        EXPECT_EQ(popup.getSubMenuPosition(sub), 1);
        Window::PopupMenu other;
        EXPECT_EQ(popup.getSubMenuPosition(other), -1);
        EXPECT_EQ(layoutOf(popup.menu), L"一, 下(三), 二");
    }
}

TEST_F(MenuTest, ContextMenuRunsTheChosenCommandAfterCloseAndAtTheMenusPlace)
{
    struct Case {
        const char* name;
        int choose;
        std::vector<std::string> expected;
    };
    // The close callback runs first, with the flag still clear, and the command follows with the
    // flag set. Dismissing the popup runs just the close callback.
    const Case cases[] = {
        {"second item", 1, {"close active=0", "b active=1"}},
        {"dismissed", -1, {"close active=0"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> journal;
        Window::PopupMenu popup;
        popup.insertItem(L"a", [&] { journal.push_back("a"); });
        popup.insertItem(L"b", [&] { journal.push_back(std::string("b active=") + (Window::PopupMenu::active ? "1" : "0")); });
        chooseInOpenPopup(c.choose);
        popup.show([&] { journal.push_back(std::string("close active=") + (Window::PopupMenu::active ? "1" : "0")); });
        // Both entries are already there when show returns: the command runs inside the call, not
        // in a later task.
        EXPECT_EQ(journal, c.expected) << c.name;
        EXPECT_FALSE(Window::PopupMenu::active) << c.name;
        int x = 0;
        int y = 0;
        Platform::Ui::cursorScreenPosition(x, y);
        EXPECT_EQ(Window::PopupMenu::position.x, x) << c.name;
        EXPECT_EQ(Window::PopupMenu::position.y, y) << c.name;
    }
}

// A context menu command fails like a bar command: shown, and the loop goes on.
TEST_F(MenuTest, ContextMenuCommandThatRaisesIsShownWithTheFlagCleared)
{
    Window::PopupMenu popup;
    bool activeWhenShown = false;
    // Replaces the fixture's hook so that the flag can be read at the moment the error is shown.
    hooks->showExceptionBox = [&](const std::exception& error) {
        activeWhenShown = Window::PopupMenu::active;
        boxes.push_back(error.what());
    };
    popup.insertItem(L"a", [] { throw std::runtime_error("popup failure"); });
    chooseInOpenPopup(0);
    EXPECT_NO_THROW(popup.show());
    EXPECT_EQ(boxes, std::vector<std::string>{"popup failure"});
    // The flag is still set while the error is shown and is cleared before show returns, even
    // though the command raised.
    EXPECT_TRUE(activeWhenShown);
    EXPECT_FALSE(Window::PopupMenu::active);
    EXPECT_FALSE(System::applicationExceptionOccurred);
}

TEST_F(MenuTest, RadioItemsFormAChoiceOfOneThatMayBeEmpty)
{
    Window::PopupMenu popup;
    auto a = popup.insertItem(L"a", [] {}).setRadioCheck();
    auto b = popup.insertItem(L"b", [] {}).setRadioCheck();
    EXPECT_TRUE(Platform::Ui::isItemRadio(popup.menu, a.commandId));
    Platform::Ui::setItemChecked(popup.menu, a.commandId, true);
    // Checking b unchecks a, as both belong to one group. Unchecking b afterwards leaves the group
    // with nothing chosen.
    Platform::Ui::setItemChecked(popup.menu, b.commandId, true);
    EXPECT_FALSE(Platform::Ui::isItemChecked(popup.menu, a.commandId));
    Platform::Ui::setItemChecked(popup.menu, b.commandId, false);
    EXPECT_FALSE(Platform::Ui::isItemChecked(popup.menu, b.commandId));
}

TEST_F(MenuTest, BarIdsRunOnAcrossSubMenusAndNeverRepeatAfterAReset)
{
    auto first = addItem(top(0), L"一");
    auto sub = top(1).createSubMenu(L"下");
    auto second = addItem(sub, L"二");
    auto third = addItem(top(4), L"三");
    // The bar has a single count for its menus: making the sub-menu takes no number, so the next
    // two items get +1 and +2.
    EXPECT_EQ(second.commandId, first.commandId + 1);
    EXPECT_EQ(third.commandId, first.commandId + 2);
    // An item in a sub-menu carries the name of the bar menu above it, not the sub-menu's caption.
    EXPECT_EQ(second.name, std::wstring(L"編集"));
    // A sub-menu has no place on the bar itself.
    EXPECT_EQ(sub.position, -1);

    windows().resetMenus();
    EXPECT_FALSE(sub.menu.isAlive());
    EXPECT_EQ(Platform::Ui::itemCount(top(0).menu), 0);
    // Old ids find nothing; a new item takes an id above all of them.
    for (std::int32_t old : {first.commandId, second.commandId, third.commandId}) {
        EXPECT_FALSE(windows().runCommand(old)) << old;
    }
    EXPECT_TRUE(windows().commands.empty());
    auto fresh = addItem(top(0), L"新");
    // Were ids reused after a reset, a command message still on its way from the old bar could run
    // a new command.
    EXPECT_GT(fresh.commandId, third.commandId);
    EXPECT_FALSE(Platform::Ui::triggerItem(windows().menu, first.commandId));
    EXPECT_TRUE(Platform::Ui::triggerItem(windows().menu, fresh.commandId));
    EXPECT_EQ(ran, (std::vector<std::wstring>{L"新"}));
}

TEST_F(MenuTest, BarItemsReachTheirCommandsThroughTheMainWindow)
{
    auto item = addItem(top(1), L"コピー");
    EXPECT_TRUE(Platform::Ui::triggerItem(windows().menu, item.commandId));
    EXPECT_EQ(ran, (std::vector<std::wstring>{L"コピー"}));
    // While a file is written the bar is greyed and its commands are dropped.
    windows().setInputEnabled(false);
    EXPECT_FALSE(Platform::Ui::isPositionEnabled(windows().menu, 1));
    Platform::Ui::Message command;
    command.type = Platform::Ui::MessageType::Command;
    command.key = item.commandId;
    // Sent straight to the main window, past the greyed bar, so it is the handling of the message
    // that has to drop the command.
    windows().getMainWindow()->sendMessage(command);
    EXPECT_EQ(ran.size(), 1u);
    windows().setInputEnabled(true);
    EXPECT_TRUE(Platform::Ui::isPositionEnabled(windows().menu, 1));
}

TEST_F(MenuTest, OpeningAnyBarMenuRefreshesTheWholeBar)
{
    bool enabled = false;
    bool checked = true;
    std::vector<std::wstring> recent{L"a", L"b", L"c"};
    std::vector<int> chosen;
    auto item = addItem(top(1), L"コピー").registerShortcut(16451);
    // The two conditions are combined: with the first false the item is disabled although the one
    // set last is true.
    item.setEnableCondition([&] { return enabled; }).setEnableCondition([] { return true; });
    auto check = addItem(top(2), L"表示").setCheckCondition([&] { return checked; });
    // Replaces the caption on each refresh, while the key part after the tab is kept.
    windows().textProviders[item.commandId] = [] { return std::wstring(L"写す"); };
    auto sub = top(0).createSubMenu(L"最近");
    // The entries are read through a reference at each refresh, so changing the vector later
    // changes the list.
    sub.addItemList(100, [&](int i) { chosen.push_back(i); }, [&] { return recent; });

    // Menu 4 is opened, yet the items checked below are in menus 0, 1 and 2.
    ASSERT_TRUE(Platform::Ui::popupBarMenu(windows().menu, 4));
    EXPECT_FALSE(Platform::Ui::isItemEnabled(windows().menu, item.commandId));
    EXPECT_TRUE(Platform::Ui::isItemChecked(windows().menu, check.commandId));
    EXPECT_EQ(Platform::Ui::itemText(windows().menu, item.commandId), L"写す\tCtrl+C");
    EXPECT_EQ(layoutOf(sub.menu), L"&1 a, &2 b, &3 c");

    enabled = true;
    checked = false;
    recent = {L"d"};
    ASSERT_TRUE(Platform::Ui::popupBarMenu(windows().menu, 0));
    EXPECT_TRUE(Platform::Ui::isItemEnabled(windows().menu, item.commandId));
    EXPECT_FALSE(Platform::Ui::isItemChecked(windows().menu, check.commandId));
    // The list is rebuilt, not added to: three entries become one, and its index starts at 0
    // again.
    EXPECT_EQ(layoutOf(sub.menu), L"&1 d");
    EXPECT_TRUE(Platform::Ui::triggerItem(windows().menu, Platform::Ui::positionCommand(sub.menu, 0)));
    EXPECT_EQ(chosen, (std::vector<int>{0}));
    // The popups opened above would otherwise stay open after the test.
    QApplication::closeAllWindows();
}

TEST_F(MenuTest, ItemListsShowNumberedPlainAndGroupedEntries)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> entries;
        bool numbered;
        bool grouped;
        std::wstring expected;
    };
    // When grouping, the part before the backslash names a sub-menu, and a later entry with the
    // same name joins it, so x holds a and e. In these cases the groups stand together after the
    // first plain entry: c is listed before y\d but shows after y(d). An entry with nothing before
    // or after its backslash is kept whole as a plain item.
    const Case cases[] = {
        {"numbered", {L"a", L"b", L"c"}, true, false, L"&1 a, &2 b, &3 c"},
        {"plain with separator", {L"p", L"", L"q"}, false, false, L"p, -, q"},
        {"grouped", {L"b", L"x\\a", L"c", L"y\\d", L"x\\e"}, false, true, L"b, x(a, e), y(d), c"},
        {"backslash first or last", {L"\\a", L"a\\", L"g\\h"}, false, true, L"\\a, g(h), a\\"},
        {"grouping off", {L"x\\a"}, false, false, L"x\\a"},
    };
    for (const Case& c : cases) {
        auto sub = top(0).createSubMenu(L"一覧");
        auto* list = sub.addItemList(10, [](int) {}, [&] { return c.entries; });
        // Grouping is set before the update, which is when the entries are turned into items.
        list->grouped = c.grouped;
        list->updateItemList(c.numbered);
        EXPECT_EQ(layoutOf(sub.menu), c.expected) << c.name;
    }
}

TEST_F(MenuTest, ANumberedEntryChoosesItsIndexAndLongCaptionsAreCut)
{
    std::vector<int> chosen;
    auto sub = top(0).createSubMenu(L"最近");
    auto* list = sub.addItemList(3, [&](int i) { chosen.push_back(i); },
                                 [] { return std::vector<std::wstring>{L"a", L"b", std::wstring(400, L'x')}; });
    list->updateItemList(true);
    // An entry's id is the list's first id plus its index, so the callback gets back 1.
    EXPECT_TRUE(Platform::Ui::triggerItem(sub.menu, list->firstId + 1));
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    // The cut to 256 characters applies to the entry's text; the number in front comes on top of
    // it.
    EXPECT_EQ(Platform::Ui::positionText(sub.menu, 2), L"&3 " + std::wstring(256, L'x'));
}

TEST_F(MenuTest, AListNeverShowsMoreThanItsReservedIdsAndWarnsOnce)
{
    auto sub = top(0).createSubMenu(L"最近");
    auto* list = sub.addItemList(2, [](int) {}, [] { return std::vector<std::wstring>{L"a", L"b", L"c"}; });
    auto after = addItem(top(0), L"次");
    // The list holds firstId and firstId + 1, so the next command takes firstId + 2. A third entry
    // would have had that same id and would have run the wrong command.
    EXPECT_EQ(after.commandId, list->firstId + 2);
    list->updateItemList(true);
    list->updateItemList(true);
    EXPECT_EQ(layoutOf(sub.menu), L"&1 a, &2 b");
    // The list was updated twice with too many entries, but the warning was logged once.
    EXPECT_EQ(countLog(System::Log::WARN, "item list longer than its reserved ids"), 1);
    // No entry reaches the command that follows the block.
    EXPECT_FALSE(Platform::Ui::triggerItem(sub.menu, after.commandId));
    EXPECT_TRUE(ran.empty());
}

TEST_F(MenuTest, ARegisteredListIsBuiltOnceAndItsShortcutsRunTheirEntries)
{
    std::vector<int> chosen;
    std::vector<std::wstring> entries{L"p", L"", L"q"};
    auto sub = top(2).createSubMenu(L"レイアウト");
    auto* list = sub.addItemList(100, [&](int i) { chosen.push_back(i); }, [&] { return entries; });
    // Registering builds the items at once. The change to the entries after it must not show, even
    // after a refresh, because the shortcuts were named after the entries seen here.
    list->registerShortcuts(top(2), L"レイアウト");
    entries = {L"r"};
    windows().refreshMenus();
    EXPECT_EQ(layoutOf(sub.menu), L"p, -, q");
    const auto& table = shortcuts().getEntries();
    // The empty entry shows as a separator and gets no shortcut.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].name, L"表示:レイアウト\\p");
    EXPECT_EQ(table[1].name, L"表示:レイアウト\\q");
    // The separator still uses up an index, so q is entry 2, and the callback receives 2.
    EXPECT_EQ(table[1].commandId, list->firstId + 2);
    ASSERT_TRUE(windows().runCommand(table[1].commandId));
    EXPECT_EQ(chosen, (std::vector<int>{2}));
    // The reset drops the list's shortcuts with its items.
    windows().resetMenus();
    EXPECT_TRUE(shortcuts().getEntries().empty());
}

TEST_F(MenuTest, ARaisingCommandShowsItsTextAndTheLoopGoesOn)
{
    auto item = top(1).insertItem(L"失敗", [] { throw System::makeException("Test::raise", "command failure."); });
    item.registerShortcut(16451);
    bool after = false;
    // The same failing command is reached twice, through its menu item and through its key; the
    // third step shows that the loop still runs.
    const bool normal = runLoopWith({
        [&] { Platform::Ui::triggerItem(windows().menu, item.commandId); },
        [&] {
            // Shortcut::execute gets just the letter, so Ctrl has to be noted first. It is
            // released afterwards because the noted state is kept between calls.
            Platform::Ui::noteKeyModifiers(false, true, false);
            Window::Shortcut::execute('C');
            Platform::Ui::noteKeyModifiers(false, false, false);
        },
        [&] { after = true; },
    });
    EXPECT_TRUE(normal);
    EXPECT_TRUE(after);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("command failure."), std::string::npos);
    // A failing command must not ask the user to back up the project, as that text is not for an
    // error the program goes on from.
    EXPECT_EQ(boxes[0].find("プロジェクトをバックアップ"), std::string::npos);
    EXPECT_FALSE(System::applicationExceptionOccurred);
}

TEST_F(MenuTest, ACommandMayRebuildTheBarWhileItRuns)
{
    std::vector<std::string> journal;
    auto item = top(2).insertItem(L"保存", [&] {
        windows().resetMenus();
        // The reset has just removed this command from the table. The line still uses a captured
        // reference, so the callable must stay alive until it returns and cannot be run in place
        // from the table entry.
        journal.push_back("still here");
    });
    EXPECT_TRUE(windows().runCommand(item.commandId));
    EXPECT_EQ(journal, (std::vector<std::string>{"still here"}));
    EXPECT_FALSE(windows().runCommand(item.commandId));
}

TEST_F(MenuTest, CaptionsAreRenewedByPosition)
{
    Platform::Ui::setPositionText(windows().menu, 3, L"x");
    top(3).updateCaption();
    // The menu finds its place by position, so the caption is restored even though the old text is
    // gone.
    EXPECT_EQ(Platform::Ui::positionText(windows().menu, 3), L"設定");
    EXPECT_EQ(windows().getMainWindow()->menuCount(), 5);
}

}  // namespace

namespace {

TEST_F(MenuTest, ARebuildRenewsCaptionsItemsAndShortcutsInOrder)
{
    std::vector<std::int32_t> ids;
    windows().menuBuilder = [&] {
        ids.push_back(addItem(top(1), L"コピー").registerShortcut(16451).commandId);
        ids.push_back(addItem(top(2), L"写す").registerShortcut(16451).commandId);
    };
    // Run once by hand to make the first bar; rebuildMenus then runs it again, which is why four
    // ids are noted.
    windows().menuBuilder();
    Platform::Ui::setPositionText(windows().menu, 1, L"x");
    windows().rebuildMenus();
    EXPECT_EQ(Platform::Ui::positionText(windows().menu, 1), L"編集");
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_GT(ids[2], ids[1]);
    EXPECT_EQ(Platform::Ui::itemCount(top(1).menu), 1);
    const auto& table = shortcuts().getEntries();
    // Two entries, not four: the rebuild dropped the earlier shortcuts before the builder
    // registered them again.
    ASSERT_EQ(table.size(), 2u);
    // The earlier menu keeps the shared default key again.
    EXPECT_EQ(table[0].commandId, ids[2]);
    EXPECT_EQ(table[0].code, 16451);
    // Both items ask for the same default key. The one registered first gets it and the second is
    // left with 0. Had the old entries stayed, they would still hold the key during the rebuild.
    EXPECT_EQ(table[1].code, 0);
    EXPECT_EQ(Platform::Ui::itemText(windows().menu, ids[2]), L"コピー\tCtrl+C");
    // The builder refers to a local vector, while the window service lives on until the fixture is
    // destroyed.
    windows().menuBuilder = nullptr;
}

}  // namespace
