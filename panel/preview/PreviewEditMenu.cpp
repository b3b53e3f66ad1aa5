/*
 * Turns a snapshot of the editor's state into the main preview's context menu as a list of plain
 * entries, without touching a window or a service. Small helpers make the kinds of entry:
 * commands, switches, placeholders and separators. The build step appends them in display order,
 * choosing the head of the menu by whether an object is selected and nesting the options as
 * children of one entry. The result depends on the passed state alone, so the same state gives the
 * same menu.
 */
#include "panel/preview/PreviewEditMenu.h"

#include <utility>

namespace Component {

namespace {

using PreviewEntry = PreviewEditMenu::Entry;
using PreviewAction = PreviewEditMenu::Action;

// With enabled false the entry stays in the list and is only marked as disabled, so the entries
// after it keep their positions.
PreviewEntry previewItem(const wchar_t* caption, PreviewAction action, bool enabled = true)
{
    PreviewEntry entry;
    entry.caption = caption;
    entry.action = action;
    entry.enabled = enabled;
    return entry;
}

PreviewEntry previewSwitch(const wchar_t* caption, PreviewAction action, bool checked)
{
    PreviewEntry entry = previewItem(caption, action);
    // Set even when the value is off; otherwise an unchecked switch would look the same as a plain
    // command.
    entry.toggle = true;
    entry.checked = checked;
    return entry;
}

// The action stays None, so whoever reads the entry must go by its type. The caption is empty
// unless one is given.
PreviewEntry previewSpecial(PreviewEntry::Type type, const wchar_t* caption = L"")
{
    PreviewEntry entry;
    entry.type = type;
    entry.caption = caption;
    return entry;
}

PreviewEntry previewSeparator()
{
    return previewSpecial(PreviewEntry::Type::Separator);
}

// The first three entries are plain commands without a check mark; those after the separator are
// switches that mirror the state.
std::vector<PreviewEntry> previewOptions(const PreviewEditMenu::State& s)
{
    return {
        previewItem(L"グリッド(XY軸)の設定", PreviewAction::GridDialog),
        previewItem(L"グリッド(カメラ制御)の設定", PreviewAction::GridCameraDialog),
        previewItem(L"音量レベルメーターの設定", PreviewAction::LevelMeterDialog),
        previewSeparator(),
        previewSwitch(L"再生中のみ音量レベルメーターを反映", PreviewAction::LevelMeterOnlyPlayback,
                      s.levelMeterOnlyPlayback),
        previewSwitch(L"シングルクリックでオブジェクトをフォーカス(プレビュー)",
                      PreviewAction::SingleClickFocusAnchorObject, s.singleClickFocusAnchorObject),
        previewSwitch(L"クリック時にオブジェクトのグループを選択(プレビュー)",
                      PreviewAction::ClickAnchorObjectSelectGroup, s.clickAnchorObjectSelectGroup),
        previewSwitch(L"オブジェクトのスナップ(プレビュー)", PreviewAction::AnchorObjectMoveSnap,
                      s.anchorObjectMoveSnap),
        previewSwitch(L"選択オブジェクトのアンカーを優先", PreviewAction::PrioritizeFocusObjectAnchor,
                      s.prioritizeFocusObjectAnchor),
        previewSwitch(L"マウスホバー時に対象以外のアンカーを非表示", PreviewAction::MouseHoverHideOtherAnchor,
                      s.mouseHoverHideOtherAnchor),
        previewSwitch(L"オブジェクトの移動軌跡に点を表示", PreviewAction::DisplayObjectMovePoint,
                      s.displayObjectMovePoint),
        previewSwitch(L"区間のアンカー表示をオブジェクトの中心位置にする", PreviewAction::DisplayObjectCenterAnchor,
                      s.displayObjectCenterAnchor),
        previewSwitch(L"ショートカットキー操作の再生はシーン再生を優先",
                      PreviewAction::ShortcutScenePlaybackPriority, s.shortcutScenePlaybackPriority),
    };
}

}  // namespace

std::vector<PreviewEditMenu::Entry> PreviewEditMenu::build(const State& s)
{
    std::vector<Entry> menu;
    if (!s.selected) {
        // Needed only without a selection, since the ObjectEdit placeholder of the other branch
        // already brings a paste. An empty clipboard disables it.
        menu.push_back(previewItem(L"貼り付け", Action::Paste, s.clipboardFilled));
        menu.push_back(previewSeparator());
    } else {
        menu.push_back(previewSpecial(Entry::Type::ObjectEdit));
        menu.push_back(previewSeparator());
        menu.push_back(previewItem(L"中間点を追加", Action::AddSection, s.canAddSection));
        menu.push_back(previewItem(L"中間点を削除", Action::DeleteSection, s.canDeleteSection));
        menu.push_back(previewSeparator());
        menu.push_back(previewSpecial(Entry::Type::Group));
        menu.push_back(previewSeparator());
        // Left out rather than disabled when it does not apply. Its separator goes with it, or two
        // would stand side by side. With a selection the menu has 24 top-level entries, or 26 with
        // this pair; without a selection it has 19.
        if (s.canFitMedia) {
            menu.push_back(previewItem(L"メディアを画面にフィット", Action::FitMedia));
            menu.push_back(previewSeparator());
        }
    }
    // From here on the entries are the same with or without a selection.
    menu.push_back(previewItem(L"クリップボードにイメージをコピー", Action::CopyImage));
    menu.push_back(previewItem(L"クリップボードにイメージをコピー(背景透過)", Action::CopyImageWithAlpha));
    menu.push_back(previewSeparator());
    menu.push_back(previewSwitch(L"グリッド(XY軸)の表示", Action::GridXY, s.gridXY));
    menu.push_back(previewSwitch(L"グリッド(カメラ制御)の表示", Action::CameraGrid, s.cameraGrid));
    menu.push_back(previewSwitch(L"編集視点(カメラ制御)表示", Action::CameraFreeView, s.cameraFreeView));
    menu.push_back(previewSwitch(L"回転アンカーの表示", Action::VisibleRotateAnchor, s.visibleRotateAnchor));
    menu.push_back(
        previewSwitch(L"クリッピングオブジェクトの視覚化", Action::VisibleClippingObject, s.visibleClippingObject));
    menu.push_back(
        previewSwitch(L"音量レベルメーターの表示(プレビュー)", Action::VisibleLevelMeter, s.visibleLevelMeter));
    menu.push_back(
        previewSwitch(L"フレーム移動時に音声を再生(プレビュー)", Action::PlayMoveFrameAudio, s.playMoveFrameAudio));
    menu.push_back(previewSeparator());
    menu.push_back(previewSpecial(Entry::Type::Speed));
    menu.push_back(previewSeparator());
    menu.push_back(previewSpecial(Entry::Type::Zoom, L"拡大表示"));
    menu.push_back(previewSeparator());
    Entry options = previewSpecial(Entry::Type::SubMenu, L"オプション");
    options.children = previewOptions(s);
    // The children are filled in before the move; afterwards the local entry must not be relied
    // on.
    menu.push_back(std::move(options));
    menu.push_back(previewSpecial(Entry::Type::Window));
    return menu;
}

}  // namespace Component
