/*
 * Builds the edit menu and supplies the conditions and actions behind its entries. createMenu
 * fills the top menu in order and leaves the submenus to the create helpers; ordinary entries go
 * through insert, which ties together caption, action, shortcut and an optional Rule. A Rule is
 * evaluated by isEnabled against whichever scene is current when the menu asks, so no scene is
 * stored in an entry. Actions likewise look up services, cursor and targets when they run. Entries
 * without a Rule get no condition here, so their actions have to cope with a missing scene
 * themselves.
 */
#include "command/EditMenu.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "command/EditCommand.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "plugin/CommonPluginService.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "window/WindowMenuManager.h"

namespace Menu {

namespace {

// Modifier bits, joined by "or" with a key code: kCtrl | 'X' is 0x4000 | 0x58 = 0x4058. The key
// codes used here stay below 0x100, so they cannot collide with these bits.
constexpr std::int32_t kAlt = 0x1000;
constexpr std::int32_t kShift = 0x2000;
constexpr std::int32_t kCtrl = 0x4000;

// Ids reserved for the general plug-ins' entries.
constexpr int kPluginIds = 100;

using Rule = EditMenu::Rule;

// Returns the service only if it also has a current scene, so after one null check a caller may
// dereference getCurrentScene().
Edit::EditService* currentEdit()
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    return edit != nullptr && edit->getCurrentScene() ? edit : nullptr;
}

// Gives an empty list when there is no scene, so callers need to test only for empty.
Edit::EditCommand::ObjectList targets()
{
    auto* edit = currentEdit();
    return edit != nullptr ? Edit::EditCommand::getTargetObjects(*edit->getCurrentScene())
                           : Edit::EditCommand::ObjectList();
}

std::int32_t cursorFrame()
{
    auto* edit = currentEdit();
    return edit != nullptr ? edit->getCurrentScene()->view.cursorFrame : 0;
}

// A negative value at either end means that no range is set. Frame 0 is a valid end, so the test
// is for zero or more.
bool rangeSet(const Edit::Scene& scene)
{
    return scene.view.selectedFrameStart >= 0 && scene.view.selectedFrameEnd >= 0;
}

// Runs the command with the current scene's service; nothing without one.
void withEdit(const std::function<void(Edit::EditService&)>& command)
{
    if (auto* edit = currentEdit()) {
        command(*edit);
    }
}

void insert(Window::WindowMenu& menu, const wchar_t* caption, std::function<void()> command, std::int32_t key,
            const Rule* rule = nullptr)
{
    Window::WindowMenu::Item item = menu.insertItem(caption, std::move(command));
    if (rule != nullptr) {
        // The lambda outlives this call, while rule points at a parameter of the overload below.
        // Capturing the pointer instead of a copy would leave it dangling when the menu asks
        // later.
        const Rule copy = *rule;
        item.setEnableCondition([copy] { return EditMenu::isEnabled(copy); });
    }
    item.registerShortcut(key);
}

// Lets a caller name the Rule directly and forwards its address; in the pointer form, null means
// an entry without a condition.
void insert(Window::WindowMenu& menu, const wchar_t* caption, std::function<void()> command, std::int32_t key,
            Rule rule)
{
    insert(menu, caption, std::move(command), key, &rule);
}

void createMoveMenu(Window::WindowMenu& top)
{
    Window::WindowMenu sub = top.createSubMenu(L"移動");
    // Makes an action for a step size. delta is copied into both lambdas because they run after
    // this function has returned, and the cursor is read on each run: at frame 10, step(-1) asks
    // for frame 9.
    const auto step = [](std::int32_t delta) {
        return [delta] { withEdit([delta](Edit::EditService& e) { e.setCursorFrame(cursorFrame() + delta); }); };
    };
    insert(sub, L"次のフレームに移動", step(1), 39);
    insert(sub, L"前のフレームに移動", step(-1), 37);
    insert(sub, L"次のセクションに移動", &Edit::EditCommand::moveToNextSectionPoint, 40);
    insert(sub, L"前のセクションに移動", &Edit::EditCommand::moveToPreviousSectionPoint, 38);
    insert(sub, L"先頭のフレームに移動", [] { withEdit([](Edit::EditService& e) { e.setCursorFrame(0); }); }, 36);
    insert(
        sub, L"最後のフレームに移動",
        [] { withEdit([](Edit::EditService& e) { e.setCursorFrame(e.getCurrentScene()->layers.lastFrame); }); },
        35);
    insert(sub, L"選択開始フレームに移動", &EditMenu::moveToRangeStart, 0);
    insert(sub, L"選択終了フレームに移動", &EditMenu::moveToRangeEnd, 0);
    sub.insertSeparator();
    struct Custom {
        const wchar_t* forward;
        const wchar_t* back;
        std::int32_t forwardKey;
        std::int32_t backKey;
    };
    // The rows stand in the order A to D, and the row number is the index moveCustomFrame uses to
    // pick the setting. Changing the order here means changing it there too.
    const std::array<Custom, 4> customs = {{
        {L"カスタムフレーム次移動A", L"カスタムフレーム前移動A", 34, 33},
        {L"カスタムフレーム次移動B", L"カスタムフレーム前移動B", 0, 0},
        {L"カスタムフレーム次移動C", L"カスタムフレーム前移動C", 0, 0},
        {L"カスタムフレーム次移動D", L"カスタムフレーム前移動D", 0, 0},
    }};
    for (int letter = 0; letter < 4; ++letter) {
        const Custom& custom = customs[std::size_t(letter)];
        // Both entries of a row share the index and differ only in direction: row B calls
        // moveCustomFrame(1, 1) for forward and moveCustomFrame(1, -1) for back.
        insert(sub, custom.forward, [letter] { EditMenu::moveCustomFrame(letter, 1); }, custom.forwardKey);
        insert(sub, custom.back, [letter] { EditMenu::moveCustomFrame(letter, -1); }, custom.backKey);
    }
    sub.insertSeparator();
    insert(sub, L"指定時間に移動", &Edit::EditCommand::moveCursorToTime, 0);
}

void createRangeMenu(Window::WindowMenu& top)
{
    Window::WindowMenu sub = top.createSubMenu(L"フレーム範囲選択");
    insert(sub, L"現在のフレームを選択開始フレームにする", &EditMenu::setRangeStart, 219);
    insert(sub, L"現在のフレームを選択終了フレームにする", &EditMenu::setRangeEnd, 221);
    // Only clearing needs an existing range; the two entries above can create one from the cursor
    // alone.
    insert(sub, L"フレーム範囲選択を解除", &EditMenu::clearRange, 0, Rule::Range);
}

// Calling an empty std::function throws, so a hook that was not installed makes the entry do
// nothing.
void runHook(const std::function<void()>& hook)
{
    if (hook) {
        hook();
    }
}

void createSelectMenu(Window::WindowMenu& top)
{
    Window::WindowMenu sub = top.createSubMenu(L"オブジェクト複数選択");
    // The hook is looked up inside the lambda, so one installed after the menu was built is still
    // found.
    insert(sub, L"全てのオブジェクトを選択", [] { runHook(Edit::editCommandHooks().selectAllObjects); }, 0);
    insert(sub, L"現在のフレーム以降に開始するオブジェクトを選択",
           [] { runHook(Edit::editCommandHooks().selectObjectsAfterCursor); }, 0);
    insert(sub, L"現在のフレーム以前に終了するオブジェクトを選択",
           [] { runHook(Edit::editCommandHooks().selectObjectsBeforeCursor); }, 0);
    insert(sub, L"現在のフレーム上にあるオブジェクトを選択",
           [] { runHook(Edit::editCommandHooks().selectObjectsAtCursor); }, 0);
}

void createAlignMenu(Window::WindowMenu& top)
{
    Window::WindowMenu sub = top.createSubMenu(L"オブジェクト整列");
    insert(sub, L"オブジェクトの開始点を揃える", [] { Edit::EditCommand::alignObjectStart(nullptr); }, 0,
           Rule::TwoSelected);
    insert(sub, L"オブジェクトの終了点を揃える", [] { Edit::EditCommand::alignObjectEnd(nullptr); }, 0,
           Rule::TwoSelected);
    insert(sub, L"オブジェクトの開始終了点を揃える", [] { Edit::EditCommand::alignObjectStartEnd(nullptr); }, 0,
           Rule::TwoSelected);
    sub.insertSeparator();
    insert(sub, L"オブジェクトを詰めて開始位置を揃える", [] { Edit::EditCommand::moveAlignObjectStart(nullptr); }, 0,
           Rule::TwoSelected);
    insert(sub, L"オブジェクトを詰めて終了位置を揃える", [] { Edit::EditCommand::moveAlignObjectEnd(nullptr); }, 0,
           Rule::TwoSelected);
    sub.insertSeparator();
    insert(sub, L"オブジェクトを均等配置", &Edit::EditCommand::changeObjectSpaceEvenly, 0, Rule::TwoSelected);
}

void createMediaMenu(Window::WindowMenu& top)
{
    using Edit::EditCommand;
    Window::WindowMenu sub = top.createSubMenu(L"メディア操作");
    // The arguments are x, then y, with left and up negative.
    insert(sub, L"メディアを上に移動", [] { EditCommand::moveMedia(0, -1); }, 104, Rule::Focus);
    insert(sub, L"メディアを下に移動", [] { EditCommand::moveMedia(0, 1); }, 98, Rule::Focus);
    insert(sub, L"メディアを左に移動", [] { EditCommand::moveMedia(-1, 0); }, 100, Rule::Focus);
    insert(sub, L"メディアを右に移動", [] { EditCommand::moveMedia(1, 0); }, 102, Rule::Focus);
    insert(sub, L"メディアを拡大", [] { EditCommand::zoomMedia(1); }, 107, Rule::Focus);
    insert(sub, L"メディアを縮小", [] { EditCommand::zoomMedia(-1); }, 109, Rule::Focus);
    insert(sub, L"メディアを左回転", [] { EditCommand::rotateMedia(-1); }, 111, Rule::Focus);
    insert(sub, L"メディアを右回転", [] { EditCommand::rotateMedia(1); }, 106, Rule::Focus);
    insert(sub, L"メディアを画面にフィット", &EditCommand::fitMediaToScreen, 0, Rule::Fit);
    insert(sub, L"メディアを正面に向ける", &EditCommand::faceMediaFront, 0, Rule::Focus);
    sub.insertSeparator();
    // 0x4045 is kCtrl | 'E' written as one number: 0x4000 | 0x45.
    insert(sub, L"テキストを編集", &EditCommand::editTextObject, 0x4045, Rule::Text);
}

// Taking a pointer to member lets one helper serve the rename, insert and delete hooks. The slot
// is read when the entry runs, and the call is skipped if the slot is empty or there is no scene.
void runOnCursorLayer(std::function<void(std::int32_t)> Edit::EditCommandHooks::*hook)
{
    const auto& call = Edit::editCommandHooks().*hook;
    if (auto* edit = currentEdit(); edit != nullptr && call) {
        call(edit->getCurrentScene()->view.cursorLayer);
    }
}

void createLayerMenu(Window::WindowMenu& top)
{
    using Edit::EditCommandHooks;
    Window::WindowMenu sub = top.createSubMenu(L"レイヤー操作");
    insert(sub, L"現在のレイヤーをロック", &Edit::EditCommand::toggleLayerLock, 0);
    insert(sub, L"現在のレイヤーを表示/非表示", &Edit::EditCommand::toggleLayerVisible, 0);
    insert(sub, L"現在以外のレイヤーを表示/非表示", &Edit::EditCommand::toggleOtherLayersVisible, 0);
    insert(sub, L"現在のレイヤー名を変更", [] { runOnCursorLayer(&EditCommandHooks::renameLayer); }, 0);
    insert(sub, L"現在のレイヤーの上に挿入", [] { runOnCursorLayer(&EditCommandHooks::insertLayer); }, 0);
    insert(sub, L"現在のレイヤーを削除", [] { runOnCursorLayer(&EditCommandHooks::deleteLayer); }, 0);
}

// The scene entries call this inside withEdit, where a scene is known to exist, so they do not
// receive the fallback 0.
std::int32_t currentSceneId()
{
    auto* edit = currentEdit();
    return edit != nullptr ? edit->getCurrentScene()->id : 0;
}

void createSceneMenu(Window::WindowMenu& top)
{
    Window::WindowMenu sub = top.createSubMenu(L"シーン操作");
    insert(
        sub, L"シーンを新規作成", [] { withEdit([](Edit::EditService& e) { e.createSceneLikeCurrent(-1); }); }, 0);
    insert(
        sub, L"現在のシーンを複製", [] { withEdit([](Edit::EditService& e) { e.duplicateScene(currentSceneId()); }); },
        0);
    insert(
        sub, L"現在のシーンを削除", [] { withEdit([](Edit::EditService& e) { e.deleteScene(currentSceneId()); }); },
        0);
    insert(
        sub, L"現在のシーン名を変更", [] { withEdit([](Edit::EditService& e) { e.renameScene(currentSceneId()); }); },
        0);
    insert(
        sub, L"現在のシーンを設定",
        [] { withEdit([](Edit::EditService& e) { e.openSceneSetting(currentSceneId()); }); }, 0);
    sub.insertSeparator();
    insert(
        sub, L"オブジェクトが参照しているシーンに移動",
        [] {
            // With several targets the first one decides the scene. Capturing list by reference
            // works because withEdit runs the command before it returns.
            const auto list = targets();
            if (!list.empty()) {
                withEdit([&list](Edit::EditService& e) { e.selectObjectScene(list.front()); });
            }
        },
        0);
    // Keys 190 and 188 without kAlt select the next and previous object, so the modifier is what
    // separates the two pairs.
    insert(
        sub, L"次のシーンに進む(表示履歴)", [] { withEdit([](Edit::EditService& e) { e.selectNextScene(); }); },
        kAlt | 190);
    insert(
        sub, L"前のシーンに戻る(表示履歴)", [] { withEdit([](Edit::EditService& e) { e.selectPreviousScene(); }); },
        kAlt | 188);
}

// Present only when a general plug-in registered an edit entry when the menu is built.
void createPluginMenu(Window::WindowMenu& top)
{
    auto* plugins = System::Singleton<Plugin::CommonPluginService>::getInstance();
    if (plugins == nullptr || plugins->getEditMenus().empty()) {
        return;
    }
    // The names are copied so that the list's callback owns them; it goes on returning the names
    // from the time the menu was built.
    std::vector<std::wstring> names;
    for (const auto& entry : plugins->getEditMenus()) {
        names.push_back(entry.name);
    }
    Window::WindowMenu sub = top.createSubMenu(L"プラグイン");
    // At least kPluginIds entries are reserved: 3 names give 100, while 120 names give 120.
    auto* list = sub.addItemList(
        std::max(kPluginIds, static_cast<int>(names.size())),
        [](int index) {
            // The service is looked up again instead of captured, so a choice does nothing once
            // the service is gone. index is a position in names and fits the service's entries
            // only while their order stays the same.
            if (auto* service = System::Singleton<Plugin::CommonPluginService>::getInstance()) {
                service->editMenuCallback(index);
            }
        },
        [names] { return names; });
    list->grouped = true;
    list->registerShortcuts(top);
}

}  // namespace

EditMenu::EditMenu() : MenuBase(1) {}
EditMenu::~EditMenu() = default;

// Without a scene every rule gives false, which is why the cases can use scene freely. selection
// is a reference into that scene and serves for this call only.
bool EditMenu::isEnabled(Rule rule)
{
    auto* edit = currentEdit();
    if (edit == nullptr) {
        return false;
    }
    const Edit::Scene& scene = *edit->getCurrentScene();
    const auto& selection = scene.view.selection.objects;
    const std::int32_t cursor = scene.view.cursorFrame;
    switch (rule) {
    case Rule::Targets:
        return !targets().empty();
    // The copy buffer belongs to the edit service, not to the scene, so this does not depend on
    // what is selected.
    case Rule::Paste:
        return !edit->copyBuffer.objects.empty();
    case Rule::Split:
        return Edit::EditCommand::canSplitObject(cursor);
    case Rule::Trim:
        return !targets().empty() && rangeSet(scene);
    case Rule::Range:
        return rangeSet(scene);
    case Rule::AddPoint:
        return Edit::EditCommand::canCreateSection(cursor);
    case Rule::RemovePoint:
        return Edit::EditCommand::canDeleteSection(cursor);
    case Rule::TwoSelected:
        return selection.size() >= 2;
    case Rule::Ungroup: {
        // A selection takes precedence over the focus: if one of three selected objects has no
        // group the answer is false, even when the focused object has one. The empty test is
        // needed because all_of returns true for an empty range.
        if (!selection.empty()) {
            return std::all_of(selection.begin(), selection.end(),
                               [](const std::shared_ptr<Edit::Object>& object) { return object->group != nullptr; });
        }
        const auto& focus = scene.view.focusObject;
        // A focus object with a negative layer does not count; the focus methods below refuse it
        // as well, because they use the layer as an index.
        return focus && focus->layer >= 0 && focus->group != nullptr;
    }
    case Rule::Focus:
        return scene.view.focusObject != nullptr;
    case Rule::Fit:
        return Edit::EditCommand::canFitMediaToScreen();
    // The size test must come first, since front() on an empty list is undefined.
    case Rule::Text: {
        const auto list = targets();
        return list.size() == 1 && Edit::getTextObjectItem(list.front()).item != nullptr;
    }
    // The program can run without undo; the entry is then disabled.
    case Rule::Undo: {
        auto* undo = System::Singleton<Undo::UndoService>::getInstance();
        return undo != nullptr && undo->canUndo();
    }
    case Rule::Redo: {
        auto* undo = System::Singleton<Undo::UndoService>::getInstance();
        return undo != nullptr && undo->canRedo();
    }
    }
    // A new Rule without a case above would end here and leave its entry disabled.
    return false;
}

void EditMenu::createMenu()
{
    using Edit::EditCommand;
    Window::WindowMenu* top = getMenu();
    if (top == nullptr) {
        return;
    }
    Window::WindowMenu& menu = *top;
    createMoveMenu(menu);
    menu.insertSeparator();
    // The flag tells the two cut entries apart: false here, true for the one further down that
    // also closes the gap.
    insert(menu, L"オブジェクトを切り取り", [] { EditCommand::cutObject(false); }, kCtrl | 'X', Rule::Targets);
    insert(menu, L"オブジェクトをコピー", &EditCommand::copyObject, kCtrl | 'C', Rule::Targets);
    insert(menu, L"オブジェクトを貼り付け", [] { EditCommand::pasteObject(); }, kCtrl | 'V', Rule::Paste);
    insert(menu, L"オブジェクトを削除", &EditCommand::deleteObject, 46, Rule::Targets);
    insert(menu, L"オブジェクトを複製", &EditCommand::duplicateObject, kCtrl | 'D', Rule::Targets);
    // cursorFrame() is called inside the lambda, so the split uses the cursor at the moment the
    // entry is run. Evaluated outside, it would stay at the frame from when the menu was built.
    insert(menu, L"オブジェクトを分割", [] { EditCommand::splitObject(cursorFrame()); }, 'S', Rule::Split);
    menu.insertSeparator();
    insert(menu, L"オブジェクトを左側に詰める", &EditCommand::removeObjectLeftGap, 0, Rule::Targets);
    insert(menu, L"オブジェクトを切り取りして詰める", [] { EditCommand::cutObject(true); }, kCtrl | kShift | 'X',
           Rule::Targets);
    insert(menu, L"オブジェクトを切り出し", &EditCommand::trimObject, kCtrl | 'T', Rule::Trim);
    insert(menu, L"オブジェクトの長さを変更", [] { EditCommand::changeObjectLength(); }, 0, Rule::Targets);
    insert(menu, L"オブジェクト名を変更", &EditMenu::renameTarget, 113, Rule::Targets);
    insert(menu, L"オブジェクトの表示・非表示", &EditMenu::toggleTargetsEnable, 0, Rule::Targets);
    insert(menu, L"オブジェクトのアンカー操作をロック", &EditMenu::toggleTargetsLock, 0, Rule::Targets);
    menu.insertSeparator();
    insert(menu, L"選択範囲を切り取り", [] { EditCommand::cutObjectInRange(false); }, 0, Rule::Range);
    insert(menu, L"選択範囲を切り取りして詰める", [] { EditCommand::cutObjectInRange(true); }, kShift | 46,
           Rule::Range);
    menu.insertSeparator();
    insert(menu, L"クリップボードにイメージをコピー", [] { copyFrame(false); }, 0);
    insert(menu, L"クリップボードにイメージをコピー(背景透過)", [] { copyFrame(true); }, 0);
    menu.insertSeparator();
    // The cursor is read twice: by isEnabled for the condition and again here when the entry is
    // run.
    insert(menu, L"オブジェクトの中間点を追加", [] { EditCommand::createSection(cursorFrame()); }, 'P',
           Rule::AddPoint);
    insert(menu, L"オブジェクトの中間点を削除", [] { EditCommand::deleteSection(cursorFrame()); }, kShift | 'P',
           Rule::RemovePoint);
    menu.insertSeparator();
    insert(menu, L"オブジェクトのグループ化", &EditCommand::setGroup, kCtrl | 'G', Rule::TwoSelected);
    insert(menu, L"オブジェクトのグループ解除", &EditCommand::clearGroup, kCtrl | kShift | 'G', Rule::Ungroup);
    menu.insertSeparator();
    createRangeMenu(menu);
    createSelectMenu(menu);
    createAlignMenu(menu);
    menu.insertSeparator();
    insert(menu, L"現在のフレームのオブジェクトを選択", &EditMenu::focusObjectAtCursor, 9);
    insert(menu, L"次のオブジェクトを選択", &EditMenu::focusNextObject, 190);
    insert(menu, L"前のオブジェクトを選択", &EditMenu::focusPreviousObject, 188);
    menu.insertSeparator();
    createMediaMenu(menu);
    createLayerMenu(menu);
    createSceneMenu(menu);
    // This may add nothing; the separator below follows either way.
    createPluginMenu(menu);
    menu.insertSeparator();
    insert(menu, L"元に戻す", &EditMenu::undo, kCtrl | 'Z', Rule::Undo);
    insert(menu, L"やり直し", &EditMenu::redo, kCtrl | kShift | 'Z', Rule::Redo);
    menu.insertSeparator();
    insert(menu, L"キャッシュを破棄", &EditCommand::clearCache, 116);
    // The modifiers keep the restart apart from the cache entry, which uses 116 alone.
    insert(
        menu, L"アプリケーションを再起動", [] { withEdit([](Edit::EditService& e) { e.applicationRestart(); }); },
        kCtrl | kAlt | 116);
}

// Its two menu entries carry no Rule, so the scene is checked here, together with whether the hook
// is installed.
void EditMenu::copyFrame(bool keepAlpha)
{
    if (const auto& hook = Edit::editCommandHooks().copyFrameToClipboard; hook && currentEdit() != nullptr) {
        hook(keepAlpha);
    }
}

// Moves the start to the cursor and keeps the old end if it is not before the cursor; otherwise
// the end becomes the last frame. With last frame 100 and old end 50, cursor 30 gives 30 to 50 and
// cursor 70 gives 70 to 100. Cursor 120 gives 100 to 120, because the two are exchanged to keep
// the start at or below the end.
void EditMenu::setRangeStart()
{
    auto* edit = currentEdit();
    if (edit == nullptr) {
        return;
    }
    Edit::Scene& scene = *edit->getCurrentScene();
    auto& view = scene.view;
    const std::int32_t cursor = view.cursorFrame;
    const std::int32_t last = scene.layers.lastFrame;
    std::int32_t start = cursor;
    std::int32_t end = view.selectedFrameEnd;
    if (end < 0 || end < cursor) {
        end = last;
        if (cursor > last) {
            start = last;
            end = cursor;
        }
    }
    Edit::EditCommand::setSelectedFrameRange(scene, start, end);
}

// Moves the end to the cursor and keeps the old start unless it is unset or after the cursor, in
// which case the range starts at frame 0. With old start 40, cursor 60 gives 40 to 60 and cursor
// 20 gives 0 to 20. The last frame plays no part here.
void EditMenu::setRangeEnd()
{
    auto* edit = currentEdit();
    if (edit == nullptr) {
        return;
    }
    Edit::Scene& scene = *edit->getCurrentScene();
    auto& view = scene.view;
    const std::int32_t cursor = view.cursorFrame;
    const std::int32_t end = cursor;
    std::int32_t start = view.selectedFrameStart;
    if (start < 0 || start > cursor) {
        start = 0;
    }
    Edit::EditCommand::setSelectedFrameRange(scene, start, end);
}

// The range is announced only if the reset returns true.
void EditMenu::clearRange()
{
    auto* edit = currentEdit();
    if (edit != nullptr && Edit::EditCommand::resetSelectedFrameRange(*edit->getCurrentScene())) {
        Edit::EditCommand::tellSelectedFrameRange(*edit->getCurrentScene());
    }
}

// Falls back to frame 0 when no range is set, as moveToRangeEnd falls back to the last frame; that
// is why both entries work without Rule::Range.
void EditMenu::moveToRangeStart()
{
    withEdit([](Edit::EditService& e) {
        const Edit::Scene& scene = *e.getCurrentScene();
        e.setCursorFrame(rangeSet(scene) ? scene.view.selectedFrameStart : 0);
    });
}

void EditMenu::moveToRangeEnd()
{
    withEdit([](Edit::EditService& e) {
        const Edit::Scene& scene = *e.getCurrentScene();
        e.setCursorFrame(rangeSet(scene) ? scene.view.selectedFrameEnd : scene.layers.lastFrame);
    });
}

// Repeated calls cycle through the objects under the cursor. The search starts on the layer after
// the focused object if that object covers the cursor, otherwise on layer 0. With last layer 3,
// objects on layers 0 and 2 and the focus on 2, it tries 3, wraps to 0 and takes that object; the
// next call starts at 1 and finds the one on 2.
void EditMenu::focusObjectAtCursor()
{
    auto* edit = currentEdit();
    if (edit == nullptr) {
        return;
    }
    const Edit::Scene& scene = *edit->getCurrentScene();
    const std::int32_t cursor = scene.view.cursorFrame;
    const auto& focus = scene.view.focusObject;
    const std::int32_t last = scene.layers.lastLayer;
    std::int32_t layer = 0;
    if (focus && focus->layer >= 0 && focus->frame.start <= cursor && cursor <= focus->frame.end) {
        layer = focus->layer + 1;
    }
    std::shared_ptr<Edit::Object> found;
    // Counting visits instead of layers ends the loop after lastLayer + 1 steps even when nothing
    // is found. The wrap comes before the access, so layer never exceeds last there. When the
    // search starts after the focused object, its own layer comes last, so found equals focus if
    // no other object lies under the cursor.
    for (std::int32_t visited = 0; visited <= last && !found; ++visited) {
        if (layer > last) {
            layer = 0;
        }
        found = scene.layers.getEntry(layer).getObjectAt(cursor);
        ++layer;
    }
    if (!found || found == focus) {
        return;
    }
    edit->setFocusObject(found);
}

// Takes the first object on the focused object's layer that ends later than it does. This gives
// the nearest one only while the list is ordered by time, since find_if stops at the first match.
// With ends 20, 50 and 90 and the focus on 50, the object ending at 90 is chosen. From the last
// object nothing moves.
void EditMenu::focusNextObject()
{
    auto* edit = currentEdit();
    if (edit == nullptr) {
        return;
    }
    const auto focus = edit->getCurrentScene()->view.focusObject;
    if (!focus || focus->layer < 0) {
        return;
    }
    const auto& objects = edit->getCurrentScene()->layers.getEntry(focus->layer).objects;
    const auto next = std::find_if(objects.begin(), objects.end(), [&focus](const std::shared_ptr<Edit::Object>& o) {
        return o->frame.end > focus->frame.end;
    });
    if (next == objects.end()) {
        return;
    }
    // Copying the pointer keeps the object at hand for its start frame after setFocusObject,
    // without relying on the iterator any longer.
    const auto object = *next;
    edit->setFocusObject(object);
    edit->setCursorFrame(object->frame.start);
}

// Works from start frames and lets later matches replace earlier ones, so in a list ordered by
// time the nearest earlier object remains. With starts 0, 30 and 60 and the focus on 60, the
// object at 0 is taken first and then replaced by the one at 30. From the first object there is no
// match and the cursor stays.
void EditMenu::focusPreviousObject()
{
    auto* edit = currentEdit();
    if (edit == nullptr) {
        return;
    }
    const auto focus = edit->getCurrentScene()->view.focusObject;
    if (!focus || focus->layer < 0) {
        return;
    }
    const auto& objects = edit->getCurrentScene()->layers.getEntry(focus->layer).objects;
    std::shared_ptr<Edit::Object> previous;
    for (const auto& object : objects) {
        if (object->frame.start < focus->frame.start) {
            previous = object;
        }
    }
    if (!previous) {
        return;
    }
    edit->setFocusObject(previous);
    edit->setCursorFrame(previous->frame.start);
}

void EditMenu::moveCustomFrame(int letter, std::int32_t direction)
{
    withEdit([letter, direction](Edit::EditService& e) {
        const auto& s = e.settings;
        // Holds pointers to the setting texts, in the order A to D. They are collected on each
        // run, so a changed setting applies the next time.
        const std::array<const std::wstring*, 4> amounts = {&s.customMoveFrameA, &s.customMoveFrameB,
                                                            &s.customMoveFrameC, &s.customMoveFrameD};
        // operator[] of std::array does not check its index, so the range is tested first.
        if (letter >= 0 && letter < 4) {
            e.moveCursorFrameByText(*amounts[std::size_t(letter)], direction);
        }
    });
}

// The first effect of the first target decides for the whole list, so a mixed selection ends up in
// one state. Passing its disable flag as the enable argument is what toggles it: disable=true asks
// for enable=true.
void EditMenu::toggleTargetsEnable()
{
    const auto list = targets();
    if (list.empty() || list.front()->effects.list.empty()) {
        return;
    }
    Edit::EditCommand::setEnableObject(list, list.front()->effects.list.front()->disable);
}

void EditMenu::toggleTargetsLock()
{
    const auto list = targets();
    if (list.empty() || list.front()->effects.list.empty()) {
        return;
    }
    // lock has the same sense as the argument, so the toggle needs a negation here: lock=true on
    // the first target asks for false on the whole list.
    Edit::EditCommand::setLockObject(list, !list.front()->effects.list.front()->lock);
}

// Rule::Targets also enables the entry for several targets, but a rename is started only for
// exactly one.
void EditMenu::renameTarget()
{
    const auto list = targets();
    if (list.size() == 1) {
        Edit::EditCommand::renameObject(list.front());
    }
}

// Checks the service and the scene itself, so a call that does not come through the menu's
// condition does nothing when either is missing.
void EditMenu::undo()
{
    if (auto* undo = System::Singleton<Undo::UndoService>::getInstance(); undo != nullptr && currentEdit()) {
        undo->undo();
    }
}

// Needs both the service and a scene, just as undo does.
void EditMenu::redo()
{
    if (auto* undo = System::Singleton<Undo::UndoService>::getInstance(); undo != nullptr && currentEdit()) {
        undo->redo();
    }
}

}  // namespace Menu
