#include "platform/ui/Menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QtApplication.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWindow>

namespace menu_layer_test {

namespace {

using namespace Platform::Ui;

// Records what the window's procedure receives.
class Recorder final : public WindowHook {
public:
    bool windowProc(Window&, const Message& message) override
    {
        if (message.type == MessageType::Command || message.type == MessageType::InitMenuPopup) {
            received.push_back({message.type, message.key});
        }
        return true;
    }
    std::vector<std::pair<MessageType, int>> received;
};

// A window whose bar holds the menu "top", and "top" the sub-menu "sub"; its procedure recorded.
struct RecordedBar {
    RecordedBar()
    {
        window.setHook(&recorder);
        built = insertSubMenu(bar, -1, top, L"top") && insertSubMenu(top, -1, sub, L"sub");
    }
    ~RecordedBar() { window.setHook(nullptr); }
    Window window;
    Recorder recorder;
    MenuHandle bar = createMenuBar();
    MenuHandle top = createPopupMenu();
    MenuHandle sub = createPopupMenu();
    bool built = false;
};

class MenuLayerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }
};

TEST_F(MenuLayerTest, BarItemsSendTheirWholeIdAndOpeningSendsTheRefresh)
{
    RecordedBar menus;
    ASSERT_TRUE(menus.built);
    auto& [window, recorder, bar, top, sub, built] = menus;
    // Ids past 16 bits reach the window unchanged.
    const std::int32_t ids[] = {40000, 0x10000 + 40000, 0x7ffffff0};
    for (std::int32_t id : ids) {
        ASSERT_TRUE(appendItem(sub, id, L"item"));
    }
    setWindowMenuBar(window, bar);
    EXPECT_EQ(window.menuCount(), 1);
    for (std::int32_t id : ids) {
        EXPECT_TRUE(triggerItem(bar, id));
    }
    ASSERT_TRUE(popupBarMenu(bar, 0));
    static_cast<QMenu*>(top.widget())->hide();
    const std::vector<std::pair<MessageType, int>> expected = {
        {MessageType::Command, ids[0]},
        {MessageType::Command, ids[1]},
        {MessageType::Command, ids[2]},
        {MessageType::InitMenuPopup, 0},
    };
    EXPECT_EQ(recorder.received, expected);
}

// Saving a layout from the bar rebuilds the bar from inside the chosen menu's key handling,
// which the toolkit goes on using after the command: the menu must outlive that handling.
class RebuildOnCommand final : public WindowHook {
public:
    bool windowProc(Window&, const Message& message) override
    {
        if (message.type != MessageType::Command) {
            return true;
        }
        while (itemCount(top) > 0) {
            deleteItemAt(top, 0);
        }
        handleDeadAtOnce = !sub.isAlive();
        objectKeptMeanwhile = !watched.isNull();
        ++commands;
        return true;
    }
    MenuHandle top;
    MenuHandle sub;
    QPointer<QMenu> watched;
    bool handleDeadAtOnce = false;
    bool objectKeptMeanwhile = false;
    int commands = 0;
};

TEST_F(MenuLayerTest, AMenuRebuiltByItsOwnCommandIsDeletedOnceTheKeyIsHandled)
{
    Window window;
    RebuildOnCommand hook;
    window.setHook(&hook);
    MenuHandle bar = createMenuBar();
    hook.top = createPopupMenu();
    hook.sub = createPopupMenu();
    ASSERT_TRUE(insertSubMenu(bar, -1, hook.top, L"top"));
    ASSERT_TRUE(insertSubMenu(hook.top, -1, hook.sub, L"sub"));
    ASSERT_TRUE(appendItem(hook.sub, 40000, L"create"));
    setWindowMenuBar(window, bar);

    auto* sub = static_cast<QMenu*>(hook.sub.widget());
    hook.watched = sub;
    sub->popup(QPoint(0, 0));
    sub->setActiveAction(sub->actions().front());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(sub, &press);

    EXPECT_EQ(hook.commands, 1);
    EXPECT_TRUE(hook.handleDeadAtOnce);
    EXPECT_TRUE(hook.objectKeptMeanwhile);
    EXPECT_EQ(itemCount(hook.top), 0);
    EXPECT_FALSE(hook.sub.isAlive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hook.watched.isNull()) << "the menu is deleted once the loop is back";
    window.setHook(nullptr);
    destroyMenu(bar);
}

// A key held down from before a menu opened comes to it as repeats: the toolkit's, or the
// display's release and press at one moment that the toolkit leaves unmarked. They move the
// highlight and do nothing else; a fresh press of the same key chooses.
TEST_F(MenuLayerTest, AHeldKeyMovesTheHighlightAndChoosesNothing)
{
    Window window;
    Recorder recorder;
    window.setHook(&recorder);
    MenuHandle bar = createMenuBar();
    MenuHandle top = createPopupMenu();
    ASSERT_TRUE(insertSubMenu(bar, -1, top, L"top"));
    ASSERT_TRUE(appendItem(top, 40000, L"first"));
    ASSERT_TRUE(appendItem(top, 40001, L"&second"));
    ASSERT_TRUE(appendItem(top, 40002, L"third"));
    setWindowMenuBar(window, bar);
    auto* menu = static_cast<QMenu*>(top.widget());
    const auto send = [menu](QEvent::Type type, int key, bool repeat, std::uint64_t time, const QString& text = {}) {
        QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
        event.setTimestamp(time);
        QCoreApplication::sendEvent(menu, &event);
    };
    // The display's repeat: a release and a press `apart` milliseconds after it, both unmarked.
    const auto displayRepeat = [&send](int key, std::uint64_t time, std::uint64_t apart) {
        send(QEvent::KeyRelease, key, false, time);
        send(QEvent::KeyPress, key, false, time + apart);
    };
    ASSERT_TRUE(popupBarMenu(bar, 0));
    recorder.received.clear();
    menu->setActiveAction(menu->actions().front());

    send(QEvent::KeyPress, Qt::Key_Return, true, 1000);
    displayRepeat(Qt::Key_Return, 1040, 0);
    displayRepeat(Qt::Key_Return, 1080, 1);
    send(QEvent::KeyPress, Qt::Key_Enter, true, 1120);
    send(QEvent::KeyPress, Qt::Key_Space, true, 1160, QStringLiteral(" "));
    displayRepeat(Qt::Key_S, 1200, 0);
    send(QEvent::KeyPress, Qt::Key_Escape, true, 1240);
    EXPECT_TRUE(recorder.received.empty());
    EXPECT_TRUE(menu->isVisible()) << "a held Escape closed the menu";
    EXPECT_EQ(menu->activeAction(), menu->actions().front());
    displayRepeat(Qt::Key_Down, 1280, 0);
    EXPECT_EQ(menu->activeAction(), menu->actions().at(1));
    send(QEvent::KeyRelease, Qt::Key_Return, false, 1320);
    send(QEvent::KeyPress, Qt::Key_Return, false, 1400);
    EXPECT_EQ(recorder.received, (std::vector<std::pair<MessageType, int>>{{MessageType::Command, 40001}}));
    menu->hide();
    window.setHook(nullptr);
    destroyMenu(bar);
}

// A walk typed faster than the program runs (a loaded machine, or a tool with no delay) reaches
// the open menu's window all at once, every event stamped with the same millisecond; the display
// layer then marks a release and the next press of the same key as a repeat. Each press is the
// user's own and counts, the second of two quick Returns as well.
TEST_F(MenuLayerTest, KeysPressedInQuickSuccessionAreAllTaken)
{
    struct Walk {
        const char* name;
        std::vector<int> keys;
        std::int32_t chosen;
    };
    const Walk walks[] = {
        {"Down Right Return", {Qt::Key_Down, Qt::Key_Right, Qt::Key_Return}, 40001},
        {"Down Return Return", {Qt::Key_Down, Qt::Key_Return, Qt::Key_Return}, 40001},
        {"Down Right Down Return", {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}, 40002},
        {"Down Down Return", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 40003},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        RecordedBar menus;
        ASSERT_TRUE(menus.built);
        ASSERT_TRUE(appendItem(menus.sub, 40001, L"x"));
        ASSERT_TRUE(appendItem(menus.sub, 40002, L"y"));
        ASSERT_TRUE(appendItem(menus.top, 40003, L"last"));
        setWindowMenuBar(menus.window, menus.bar);
        ASSERT_TRUE(popupBarMenu(menus.bar, 0));
        auto* menu = static_cast<QMenu*>(menus.top.widget());
        ASSERT_NE(menu->windowHandle(), nullptr);

        // Posted to the window of the menu that is open now, before any of them is handled: the
        // toolkit hands each to the menu open when its turn comes.
        const std::uint64_t time = 5000;
        for (std::size_t i = 0; i < walk.keys.size(); ++i) {
            const int key = walk.keys[i];
            const bool afterSame = i > 0 && walk.keys[i - 1] == key;
            const bool beforeSame = i + 1 < walk.keys.size() && walk.keys[i + 1] == key;
            auto* press = new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(), afterSame);
            press->setTimestamp(time);
            QCoreApplication::postEvent(menu->windowHandle(), press);
            auto* release = new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(), beforeSame);
            release->setTimestamp(time);
            QCoreApplication::postEvent(menu->windowHandle(), release);
        }
        QCoreApplication::sendPostedEvents();

        std::vector<int> commands;
        for (const auto& [type, id] : menus.recorder.received) {
            if (type == MessageType::Command) {
                commands.push_back(id);
            }
        }
        EXPECT_EQ(commands, std::vector<int>{walk.chosen});
        EXPECT_FALSE(menu->isVisible()) << "the menu stayed open";
        menu->hide();
        destroyMenu(menus.bar);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MenuLayerTest, AContextMenuSendsNothingAndAGoneMenuAnswersAsEmpty)
{
    Window window;
    Recorder recorder;
    window.setHook(&recorder);
    MenuHandle popup = createPopupMenu();
    MenuHandle sub = createPopupMenu();
    ASSERT_TRUE(appendItem(popup, 40000, L"a"));
    ASSERT_TRUE(insertSubMenu(popup, 0, sub, L"sub"));
    ASSERT_TRUE(appendItem(sub, 40001, L"b\tCtrl+B"));
    EXPECT_EQ(itemText(popup, 40001), L"b\tCtrl+B");
    EXPECT_TRUE(triggerItem(popup, 40000));
    EXPECT_TRUE(recorder.received.empty());
    EXPECT_TRUE(setItemEnabled(popup, 40001, false));
    EXPECT_FALSE(triggerItem(popup, 40001));

    // Deleting the item that opens a sub-menu destroys the sub-menu.
    ASSERT_TRUE(deleteItemAt(popup, 0));
    EXPECT_FALSE(sub.isAlive());
    EXPECT_EQ(itemCount(popup), 1);
    destroyMenu(popup);
    EXPECT_FALSE(popup.isAlive());
    EXPECT_EQ(itemCount(popup), -1);
    EXPECT_FALSE(appendItem(popup, 1, L"x"));
    EXPECT_FALSE(itemText(popup, 40000).has_value());
    EXPECT_FALSE(setItemChecked(sub, 40001, true));
    window.setHook(nullptr);
}

}  // namespace

// Radio items form one choice per run: a separator or a plain item starts the
// next, so checking in one run leaves the other's check. Sub-menu entries take
// a bullet and a check by position.
TEST(MenuLayerRadioTest, RadioRunsAreChoicesOfTheirOwn)
{
    TestSupport::ensureQtApplication();
    MenuHandle menu = createPopupMenu();
    for (std::int32_t id : {1, 2}) {
        ASSERT_TRUE(appendItem(menu, id, L"a"));
        ASSERT_TRUE(setItemRadio(menu, id));
    }
    ASSERT_TRUE(appendSeparator(menu));
    ASSERT_TRUE(appendItem(menu, 3, L"c"));
    ASSERT_TRUE(setItemRadio(menu, 3));
    MenuHandle sub = createPopupMenu();
    ASSERT_TRUE(insertSubMenu(menu, -1, sub, L"sub"));
    struct Step {
        std::int32_t id;
        std::vector<bool> checked;
    };
    const Step steps[] = {{1, {true, false, false}}, {3, {true, false, true}}, {2, {false, true, true}}};
    for (const Step& step : steps) {
        ASSERT_TRUE(setItemChecked(menu, step.id, true));
        EXPECT_EQ((std::vector<bool>{isItemChecked(menu, 1), isItemChecked(menu, 2), isItemChecked(menu, 3)}),
                  step.checked)
            << "after " << step.id;
    }
    EXPECT_FALSE(isPositionRadio(menu, 4));
    EXPECT_TRUE(setPositionRadio(menu, 4));
    EXPECT_TRUE(setPositionChecked(menu, 4, true));
    EXPECT_TRUE(isPositionRadio(menu, 4));
    EXPECT_TRUE(isPositionChecked(menu, 4));
    EXPECT_TRUE(isItemChecked(menu, 3)) << "the sub-menu entry starts a choice of its own";
    EXPECT_FALSE(setPositionChecked(menu, 9, true));
    destroyMenu(menu);
}

}  // namespace menu_layer_test
