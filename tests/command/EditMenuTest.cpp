/*
 * Builds the edit menu with createMenu, reads it back item by item and runs its entries as the
 * menu bar would. The walk joins three sources by command id: the platform menu gives order and
 * captions, the shortcut entries the default codes, and the window's enable conditions the rules.
 * It also files those conditions under their captions, so rows has to run before a test can ask
 * them. Scenes are made by adding objects straight to the current scene's layers. Other tests look
 * entries up by name, refresh the menus to see what is greyed, or run a command and watch the
 * scene, the log or the hooks.
 */
#include "command/EditMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "command/EditCommand.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "plugin/CommonPluginService.h"
#include "plugin/TestModules.h"
#include "project/EditFixture.h"
#include "project/EditService.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "window/WindowMenuManager.h"

namespace edit_menu_test {

namespace {

using Rule = Menu::EditMenu::Rule;

// One row of the menu as built: where it is, its caption, its shortcut and its rule.
struct Row {
    // Captions of the enclosing sub-menus joined by a backslash; empty at the top level.
    std::wstring path;
    // Cut before the tab, so without the shortcut text. A separator is "-", and a sub-menu's own
    // entry has its caption in square brackets.
    std::wstring caption;
    // -1: no shortcut (separators and sub-menus).
    std::int32_t code = -1;
    // In a row read from the menu this says only that a condition exists; the value itself is a
    // placeholder.
    std::optional<Rule> rule = std::nullopt;
};

// Compares whether there is a rule, not which one, since the menu holds a plain function with no
// rule name to read. The probe scenes in the order test compare the answers instead.
bool operator==(const Row& a, const Row& b)
{
    return a.path == b.path && a.caption == b.caption && a.code == b.code && a.rule.has_value() == b.rule.has_value();
}

// gtest finds this operator through Row's namespace and prints both lists with it when they
// differ. Wide text is turned into UTF-8 for the narrow stream.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << System::wideToUtf8(row.path) << " / " << System::wideToUtf8(row.caption) << " code " << row.code
               << (row.rule ? " ruled" : "");
}

class EditMenuTest : public MenuFixture {
protected:
    EditMenuTest() : edit(*System::Singleton<Edit::EditService>::getInstance()) {}

    // The edit menu in order, sub-menus after their entry, separators as "-".
    std::vector<Row> rows()
    {
        std::vector<Row> out;
        walk(top(1).menu, L"", out);
        return out;
    }

    // Goes through the positions in order and calls itself for a sub-menu right after adding its
    // entry, so the result is a flat list in reading order. out is added to, never cleared.
    void walk(const Platform::Ui::MenuHandle& menu, const std::wstring& path, std::vector<Row>& out)
    {
        for (int i = 0; i < Platform::Ui::itemCount(menu); ++i) {
            if (Platform::Ui::isSeparatorAt(menu, i)) {
                out.push_back({path, L"-"});
                continue;
            }
            const std::wstring text = Platform::Ui::positionText(menu, i);
            // Without a tab, find gives npos and substr keeps the whole text.
            const std::wstring caption = text.substr(0, text.find(L'\t'));
            // Sub-menu entries leave here with code -1 and no rule, before the lookup by command
            // id, which is meant for items that run something.
            if (const auto sub = Platform::Ui::subMenuAt(menu, i); sub.isAlive()) {
                out.push_back({path, L"[" + caption + L"]"});
                // Below the top level the path grows by one caption: プラグイン, then プラグイン\組 for the
                // group inside it.
                walk(sub, path.empty() ? caption : path + L"\\" + caption, out);
                continue;
            }
            Row row{path, caption};
            const std::int32_t id = Platform::Ui::positionCommand(menu, i);
            // If no entry has this id, the code stays -1 and the row differs from an expected 0,
            // so an item that was never registered as a shortcut shows up in the comparison.
            for (const auto& entry : shortcuts().getEntries()) {
                if (entry.commandId == id) {
                    // A plug-in entry in a group keeps its whole "group\\item" name.
                    const std::wstring grouped = L"\\" + caption;
                    // For 編集:組\項目 the caption is 項目, so the first test fails and the ending \項目
                    // matches. The size check must come before compare: with a shorter name the
                    // unsigned subtraction would wrap round and compare would throw.
                    EXPECT_TRUE(entry.name == L"編集:" + caption
                                || (entry.name.size() > grouped.size()
                                    && entry.name.compare(entry.name.size() - grouped.size(), grouped.size(), grouped) == 0))
                        << System::wideToUtf8(entry.name);
                    row.code = entry.defaultCode;
                }
            }
            const auto& conditions = windows().enableConditions;
            if (const auto found = conditions.find(id); found != conditions.end()) {
                row.rule = Rule::Targets;  // presence only; the probes below tell which
                // The key is the caption without its path, so captions of items with a rule have
                // to differ across the whole menu, or the later one replaces the earlier.
                conditionOf[caption] = found->second;
            }
            out.push_back(row);
        }
    }

    // Refreshes first, because an item's grey state is worked out at opening and would otherwise
    // be left from an earlier scene.
    bool enabledAtOpening(const std::wstring& caption)
    {
        windows().refreshMenus();
        for (const auto& entry : shortcuts().getEntries()) {
            if (entry.name == L"編集:" + caption) {
                return Platform::Ui::isItemEnabled(entry.menu, entry.commandId);
            }
        }
        // The failure is needed: false alone would satisfy a caller that expects a greyed item,
        // and a misspelt caption would pass unnoticed.
        ADD_FAILURE() << "no item " << System::wideToUtf8(caption);
        return false;
    }

    // Finds the command by its full entry name and gives back what runCommand says. An unknown
    // caption gives false, which fails the callers, as they expect true.
    bool run(const std::wstring& caption)
    {
        for (const auto& entry : shortcuts().getEntries()) {
            if (entry.name == L"編集:" + caption) {
                return windows().runCommand(entry.commandId);
            }
        }
        return false;
    }

    // Puts an object from start to end on the layer without going through an edit command.
    // addObject returns the position in that layer's list, which is then used to fetch the object.
    // The effect makes sure effects.list has a first entry, and the object list is updated once
    // the object is complete.
    std::shared_ptr<Edit::Object> add(std::int32_t layer, std::int32_t start, std::int32_t end)
    {
        auto& layers = edit.getCurrentScene()->layers;
        const std::size_t position = layers.addObject(layer, start, end);
        auto object = layers.findEntry(layer)->objects[position];
        object->effects.list.push_back(std::make_shared<Fixture::ItemEffect>());
        layers.updateLayerObjectList();
        return object;
    }

    System::ScopedHooks<Edit::ProjectHooks> projectHooks{Edit::projectHooks()};
    System::ScopedHooks<Edit::EditCommandHooks> commandHooks{Edit::editCommandHooks()};
    System::Singleton<Plugin::CommonPluginService> pluginHolder;
    System::Singleton<Undo::UndoService> undoHolder;
    System::Singleton<Edit::EditService> editHolder;
    // Members are initialised in the order they are declared, so the holders above exist before
    // this reference is bound.
    Edit::EditService& edit;
    // Conditions by caption as the menu registered them, filled by walk.
    std::map<std::wstring, std::function<bool()>> conditionOf;
};

// Compares the whole menu with a written list, then checks which rule stands behind each
// condition. A new, moved or renamed item therefore needs its row here, at its place in the order.
TEST_F(EditMenuTest, EntriesInOrderWithTheirKeysAndRules)
{
    Menu::EditMenu menu;
    menu.createMenu();
    const std::wstring A = L"移動";
    const std::wstring B = L"フレーム範囲選択";
    const std::wstring C = L"オブジェクト複数選択";
    const std::wstring D = L"オブジェクト整列";
    const std::wstring E = L"メディア操作";
    const std::wstring F = L"レイヤー操作";
    const std::wstring G = L"シーン操作";
    // Code 0 is an entry whose default code is 0, unlike the -1 of separators and sub-menus, which
    // have no entry. Leaving out the rule means that no condition may be registered.
    const auto item = [](const std::wstring& path, const wchar_t* caption, std::int32_t code,
                         std::optional<Rule> rule = std::nullopt) { return Row{path, caption, code, rule}; };
    const auto separator = [](const std::wstring& path) { return Row{path, L"-"}; };
    // The path is empty because the sub-menus listed here all hang directly under the edit menu.
    const auto sub = [](const std::wstring& caption) { return Row{L"", L"[" + caption + L"]"}; };
    const std::vector<Row> expected = {
        sub(A),
        item(A, L"次のフレームに移動", 39),
        item(A, L"前のフレームに移動", 37),
        item(A, L"次のセクションに移動", 40),
        item(A, L"前のセクションに移動", 38),
        item(A, L"先頭のフレームに移動", 36),
        item(A, L"最後のフレームに移動", 35),
        item(A, L"選択開始フレームに移動", 0),
        item(A, L"選択終了フレームに移動", 0),
        separator(A),
        item(A, L"カスタムフレーム次移動A", 34),
        item(A, L"カスタムフレーム前移動A", 33),
        item(A, L"カスタムフレーム次移動B", 0),
        item(A, L"カスタムフレーム前移動B", 0),
        item(A, L"カスタムフレーム次移動C", 0),
        item(A, L"カスタムフレーム前移動C", 0),
        item(A, L"カスタムフレーム次移動D", 0),
        item(A, L"カスタムフレーム前移動D", 0),
        separator(A),
        item(A, L"指定時間に移動", 0),
        separator(L""),
        item(L"", L"オブジェクトを切り取り", 16472, Rule::Targets),
        item(L"", L"オブジェクトをコピー", 16451, Rule::Targets),
        item(L"", L"オブジェクトを貼り付け", 16470, Rule::Paste),
        item(L"", L"オブジェクトを削除", 46, Rule::Targets),
        item(L"", L"オブジェクトを複製", 16452, Rule::Targets),
        item(L"", L"オブジェクトを分割", 83, Rule::Split),
        separator(L""),
        item(L"", L"オブジェクトを左側に詰める", 0, Rule::Targets),
        item(L"", L"オブジェクトを切り取りして詰める", 24664, Rule::Targets),
        item(L"", L"オブジェクトを切り出し", 16468, Rule::Trim),
        item(L"", L"オブジェクトの長さを変更", 0, Rule::Targets),
        item(L"", L"オブジェクト名を変更", 113, Rule::Targets),
        item(L"", L"オブジェクトの表示・非表示", 0, Rule::Targets),
        item(L"", L"オブジェクトのアンカー操作をロック", 0, Rule::Targets),
        separator(L""),
        item(L"", L"選択範囲を切り取り", 0, Rule::Range),
        item(L"", L"選択範囲を切り取りして詰める", 8238, Rule::Range),
        separator(L""),
        item(L"", L"クリップボードにイメージをコピー", 0),
        item(L"", L"クリップボードにイメージをコピー(背景透過)", 0),
        separator(L""),
        item(L"", L"オブジェクトの中間点を追加", 80, Rule::AddPoint),
        item(L"", L"オブジェクトの中間点を削除", 8272, Rule::RemovePoint),
        separator(L""),
        item(L"", L"オブジェクトのグループ化", 16455, Rule::TwoSelected),
        item(L"", L"オブジェクトのグループ解除", 24647, Rule::Ungroup),
        separator(L""),
        sub(B),
        item(B, L"現在のフレームを選択開始フレームにする", 219),
        item(B, L"現在のフレームを選択終了フレームにする", 221),
        item(B, L"フレーム範囲選択を解除", 0, Rule::Range),
        sub(C),
        item(C, L"全てのオブジェクトを選択", 0),
        item(C, L"現在のフレーム以降に開始するオブジェクトを選択", 0),
        item(C, L"現在のフレーム以前に終了するオブジェクトを選択", 0),
        item(C, L"現在のフレーム上にあるオブジェクトを選択", 0),
        sub(D),
        item(D, L"オブジェクトの開始点を揃える", 0, Rule::TwoSelected),
        item(D, L"オブジェクトの終了点を揃える", 0, Rule::TwoSelected),
        item(D, L"オブジェクトの開始終了点を揃える", 0, Rule::TwoSelected),
        separator(D),
        item(D, L"オブジェクトを詰めて開始位置を揃える", 0, Rule::TwoSelected),
        item(D, L"オブジェクトを詰めて終了位置を揃える", 0, Rule::TwoSelected),
        separator(D),
        item(D, L"オブジェクトを均等配置", 0, Rule::TwoSelected),
        separator(L""),
        item(L"", L"現在のフレームのオブジェクトを選択", 9),
        item(L"", L"次のオブジェクトを選択", 190),
        item(L"", L"前のオブジェクトを選択", 188),
        separator(L""),
        sub(E),
        item(E, L"メディアを上に移動", 104, Rule::Focus),
        item(E, L"メディアを下に移動", 98, Rule::Focus),
        item(E, L"メディアを左に移動", 100, Rule::Focus),
        item(E, L"メディアを右に移動", 102, Rule::Focus),
        item(E, L"メディアを拡大", 107, Rule::Focus),
        item(E, L"メディアを縮小", 109, Rule::Focus),
        item(E, L"メディアを左回転", 111, Rule::Focus),
        item(E, L"メディアを右回転", 106, Rule::Focus),
        item(E, L"メディアを画面にフィット", 0, Rule::Fit),
        item(E, L"メディアを正面に向ける", 0, Rule::Focus),
        separator(E),
        item(E, L"テキストを編集", 16453, Rule::Text),
        sub(F),
        item(F, L"現在のレイヤーをロック", 0),
        item(F, L"現在のレイヤーを表示/非表示", 0),
        item(F, L"現在以外のレイヤーを表示/非表示", 0),
        item(F, L"現在のレイヤー名を変更", 0),
        item(F, L"現在のレイヤーの上に挿入", 0),
        item(F, L"現在のレイヤーを削除", 0),
        sub(G),
        item(G, L"シーンを新規作成", 0),
        item(G, L"現在のシーンを複製", 0),
        item(G, L"現在のシーンを削除", 0),
        item(G, L"現在のシーン名を変更", 0),
        item(G, L"現在のシーンを設定", 0),
        separator(G),
        item(G, L"オブジェクトが参照しているシーンに移動", 0),
        item(G, L"次のシーンに進む(表示履歴)", 4286),
        item(G, L"前のシーンに戻る(表示履歴)", 4284),
        separator(L""),
        item(L"", L"元に戻す", 16474, Rule::Undo),
        item(L"", L"やり直し", 24666, Rule::Redo),
        separator(L""),
        item(L"", L"キャッシュを破棄", 116),
        item(L"", L"アプリケーションを再起動", 20596),
    };
    // rows also fills conditionOf, so this call has to stay ahead of the probes.
    EXPECT_EQ(rows(), expected);

    // Which rule each condition is: its answers over probe scenes equal the rule's.
    std::vector<std::function<void()>> probes = {
        [] {},
        [this] {
            // Gives many rules something to say yes to: two selected objects in one group, a focus
            // object, a cursor inside it, a full range from 5 to 20 and a filled buffer.
            auto& scene = *edit.getCurrentScene();
            const auto a = add(0, 0, 29);
            const auto b = add(1, 0, 29);
            const auto group = std::make_shared<Edit::Group>();
            a->setGroup(group);
            b->setGroup(group);
            scene.view.selection.addObject(a, scene.layers);
            scene.view.selection.addObject(b, scene.layers);
            // The next probe takes its single selected object from here.
            scene.view.focusObject = a;
            scene.view.cursorFrame = 10;
            scene.view.selectedFrameStart = 5;
            scene.view.selectedFrameEnd = 20;
            edit.copyBuffer.objects.push_back(a);
        },
        [this] {
            // Takes away from the scene the probe before has made. With one object selected
            // TwoSelected is off while Targets stays on, so a condition that mixed up these two
            // would differ here.
            auto& scene = *edit.getCurrentScene();
            scene.view.selection.objects.clear();
            scene.view.selection.objects.push_back(scene.view.focusObject);
            // The object's first frame, where it cannot be split.
            scene.view.cursorFrame = 0;
            // The start is still 5, but a range with one end unset does not count.
            scene.view.selectedFrameEnd = -1;
            edit.copyBuffer.objects.clear();
        },
    };
    // The order matters: the probes share one scene and each builds on the last, beginning with
    // the empty scene. After each one, every expected row with a rule is asked again.
    for (std::size_t p = 0; p < probes.size(); ++p) {
        probes[p]();
        for (const Row& row : expected) {
            if (!row.rule) {
                continue;
            }
            const auto found = conditionOf.find(row.caption);
            ASSERT_NE(found, conditionOf.end()) << System::wideToUtf8(row.caption);
            // The left side is the function the menu registered, the right side the rule asked
            // directly; both see the same scene at the same moment.
            EXPECT_EQ(found->second(), Menu::EditMenu::isEnabled(*row.rule))
                << "probe " << p << " " << System::wideToUtf8(row.caption);
        }
    }
    edit.copyBuffer.objects.clear();
}

// Greyed at opening with nothing to work on; paste as soon as the buffer holds objects.
TEST_F(EditMenuTest, RulesAreAskedWhenTheMenuOpens)
{
    Menu::EditMenu menu;
    menu.createMenu();
    const std::vector<const wchar_t*> grey = {
        L"オブジェクトを切り取り",     L"オブジェクトをコピー",       L"オブジェクトを削除",
        L"オブジェクトを複製",         L"オブジェクトを左側に詰める", L"オブジェクトの長さを変更",
        L"オブジェクト名を変更",       L"オブジェクトの表示・非表示", L"オブジェクトのアンカー操作をロック",
        L"オブジェクトを貼り付け",     L"元に戻す",                   L"やり直し",
    };
    for (const wchar_t* caption : grey) {
        EXPECT_FALSE(enabledAtOpening(caption)) << System::wideToUtf8(caption);
    }
    // This item has no rule, so it stays enabled even with an empty scene.
    EXPECT_TRUE(enabledAtOpening(L"キャッシュを破棄"));
    const auto object = add(0, 0, 9);
    // The object is in the scene and the buffer but neither selected nor in focus, so paste turns
    // on while copy stays grey.
    edit.copyBuffer.objects.push_back(object);
    EXPECT_TRUE(enabledAtOpening(L"オブジェクトを貼り付け"));
    EXPECT_FALSE(enabledAtOpening(L"オブジェクトをコピー"));
    // Focus alone is enough to make the object a target; nothing is selected here.
    edit.getCurrentScene()->view.focusObject = object;
    EXPECT_TRUE(enabledAtOpening(L"オブジェクトをコピー"));
    edit.copyBuffer.objects.clear();
}

// Undo and redo through the bar's commands: the steps walked and the log counts.
TEST_F(EditMenuTest, UndoAndRedoRunFromTheMenu)
{
    Menu::EditMenu menu;
    menu.createMenu();
    auto& scene = *edit.getCurrentScene();
    // Three objects on layers 0 to 2, all selected, so that one delete makes one step with three
    // records.
    for (std::int32_t layer = 0; layer < 3; ++layer) {
        scene.view.selection.addObject(add(layer, 0, 9), scene.layers);
    }
    EXPECT_TRUE(run(L"オブジェクトを削除"));
    // The objects ended at frame 9; with none left the last frame is 0.
    EXPECT_EQ(scene.layers.lastFrame, 0);
    EXPECT_TRUE(enabledAtOpening(L"元に戻す"));
    EXPECT_FALSE(enabledAtOpening(L"やり直し"));
    EXPECT_TRUE(run(L"元に戻す"));
    EXPECT_EQ(countLog(System::Log::INFO, "Undo: 3"), 1);
    // Layer 2 got the last of the three objects, so finding it there shows that the undo did not
    // stop after the first record.
    EXPECT_EQ(scene.layers.getEntry(2).objects.size(), 1u);
    EXPECT_TRUE(enabledAtOpening(L"やり直し"));
    EXPECT_TRUE(run(L"やり直し"));
    EXPECT_EQ(countLog(System::Log::INFO, "Redo: 3"), 1);
    EXPECT_TRUE(scene.layers.getEntry(2).objects.empty());
    // The only undone step has been redone, so nothing is left to redo.
    EXPECT_FALSE(enabledAtOpening(L"やり直し"));
}

// The plug-in sub-menu exists only with registrations; "group\item" nests.
TEST_F(EditMenuTest, PluginSubMenuOnlyWithRegistrations)
{
    {
        Menu::EditMenu menu;
        menu.createMenu();
        for (const Row& row : rows()) {
            EXPECT_NE(row.caption, L"[プラグイン]");
        }
    }
    // Clears the first build, so that the second createMenu starts over.
    windows().resetMenus();
    // Has to be installed before createMenu, which adds the sub-menu from the registrations it
    // finds at that moment.
    TestModules::InstalledCommonPlugin plugin("testcommon");
    auto& plugins = *System::Singleton<Plugin::CommonPluginService>::getInstance();
    Menu::EditMenu menu;
    menu.createMenu();
    const auto all = rows();
    const auto at = std::find_if(all.begin(), all.end(), [](const Row& r) { return r.caption == L"[プラグイン]"; });
    ASSERT_NE(at, all.end());
    // walk lists a sub-menu's content right after its entry, so the plug-in's items are the rows
    // that follow: first the plain one, then the group and the item in it.
    EXPECT_EQ((at + 1)->caption, L"単独");
    EXPECT_EQ((at + 2)->caption, L"[組]");
    EXPECT_EQ((at + 3)->caption, L"項目");
    EXPECT_EQ((at + 3)->path, L"プラグイン\\組");
    const Window::Shortcut* entry = nullptr;
    for (const auto& candidate : shortcuts().getEntries()) {
        // The menu shows only 項目, but the shortcut entry keeps the group in its name.
        if (candidate.name == L"編集:組\\項目") {
            entry = &candidate;
        }
    }
    // An assert, not an expect, because the pointer is used right after.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->defaultCode, 0);
    EXPECT_TRUE(windows().runCommand(entry->commandId));
    EXPECT_EQ(plugin.calls(), "IP");
    // The menu shows two plug-in items, so counting from 0 index 2 is the first with no
    // registration, and the call throws.
    EXPECT_THROW(plugins.editMenuCallback(2), std::runtime_error);
}

// The clipboard items start the frame copy; the layer items reach the timeline's hooks.
TEST_F(EditMenuTest, ItemsReachTheirHooks)
{
    Menu::EditMenu menu;
    menu.createMenu();
    // Filled in the order the commands run, so the final comparison checks order as well as
    // content. The hooks hold it by reference.
    std::vector<std::string> heard;
    // Set after createMenu and still reached, so the items look the hook up when they run, not
    // when the menu is built.
    commandHooks->copyFrameToClipboard = [&](bool alpha) { heard.push_back(alpha ? "copy alpha" : "copy"); };
    commandHooks->selectAllObjects = [&] { heard.push_back("all"); };
    commandHooks->renameLayer = [&](std::int32_t layer) { heard.push_back("rename " + std::to_string(layer)); };
    commandHooks->deleteLayer = [&](std::int32_t layer) { heard.push_back("delete " + std::to_string(layer)); };
    // The layer commands pass on the cursor's layer, hence "rename 3" and "delete 3" below.
    edit.getCurrentScene()->view.cursorLayer = 3;
    for (const wchar_t* caption : {L"クリップボードにイメージをコピー", L"クリップボードにイメージをコピー(背景透過)",
                                   L"全てのオブジェクトを選択", L"現在のレイヤー名を変更", L"現在のレイヤーを削除"}) {
        EXPECT_TRUE(run(caption)) << System::wideToUtf8(caption);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"copy", "copy alpha", "all", "rename 3", "delete 3"}));
}

}  // namespace

}  // namespace edit_menu_test
