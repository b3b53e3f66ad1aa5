/*
 * Builds the context menu of the layer strip and carries out what is chosen. onContextMenu settles
 * the click into a MenuTarget and a State, EditLayerObjectMenu::build turns the State into a tree
 * of entries, and fillContextMenu turns that tree into a real menu. A chosen item comes back
 * through runMenuAction, which mostly forwards to EditCommand. Selection and cursor row are
 * updated before the State is read, because the choice of menu and the enabled entries depend on
 * them.
 */
#include "panel/timeline/EditLayerObjectMenu.h"

#include <algorithm>

#include "command/EditCommand.h"
#include "command/PopupMenuBuilder.h"
#include "core/Singleton.h"
#include "core/StartupTables.h"
#include "dialog/FilePicker.h"
#include "effect/EffectMenuDefine.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/EditLayerObjectControl.h"
#include "panel/timeline/TimelineGeometry.h"
#include "platform/ui/Menu.h"
#include "platform/ui/VirtualKey.h"
#include "plugin/CommonPluginService.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"

namespace Component {

namespace {

using Entry = EditLayerObjectMenu::Entry;
using Action = EditLayerObjectMenu::Action;
using Type = Entry::Type;

// The type is left at Entry's default, so that default has to remain Type::Item for
// fillContextMenu to use the caption and action.
Entry item(const wchar_t* caption, Action action, bool enabled = true)
{
    Entry entry;
    entry.caption = caption;
    entry.action = action;
    entry.enabled = enabled;
    return entry;
}

Entry separator()
{
    Entry entry;
    entry.type = Type::Separator;
    return entry;
}

Entry subMenu(const wchar_t* caption, std::vector<Entry> children, bool enabled = true)
{
    Entry entry;
    entry.type = Type::SubMenu;
    entry.caption = caption;
    entry.enabled = enabled;
    entry.children = std::move(children);
    return entry;
}

// Carries the menu kind in index instead of an action; fillContextMenu casts it back to 8 bits
// when it fills the submenu.
Entry objectAdd(const wchar_t* caption, std::uint8_t kind)
{
    Entry entry;
    entry.type = Type::ObjectAdd;
    entry.caption = caption;
    entry.index = kind;
    return entry;
}

// For parts whose content is inserted by another component; only their place in the menu is
// decided here.
Entry special(Type type)
{
    Entry entry;
    entry.type = type;
    return entry;
}

Entry plugins(const std::vector<std::wstring>& labels, Action action)
{
    std::vector<Entry> children;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        Entry entry;
        entry.caption = labels[i];
        entry.action = action;
        // The position in the label list is what later goes back to the plugin service, so labels
        // must stay in the service's own order, without filtering or sorting.
        entry.index = std::int32_t(i);
        children.push_back(std::move(entry));
    }
    return subMenu(L"プラグイン", std::move(children));
}

std::vector<Entry> buildLayerMenu(const EditLayerObjectMenu::State& state)
{
    std::vector<Entry> menu;
    menu.push_back(objectAdd(L"メディアオブジェクトを追加", Effect::MenuKind::NewObject));
    menu.push_back(objectAdd(L"フィルタオブジェクトを追加", Effect::MenuKind::FilterObject));
    menu.push_back(separator());
    menu.push_back(objectAdd(L"フィルタ効果を追加", Effect::MenuKind::Filter));
    menu.push_back(separator());
    menu.push_back(item(L"貼り付け", Action::Paste, state.clipboardFilled));
    menu.push_back(item(L"空のフレームを挿入", Action::InsertNullFrame));
    menu.push_back(separator());
    menu.push_back(item(L"選択範囲を切り取り", Action::CutRange, state.frameRange));
    menu.push_back(item(L"選択範囲を切り取りして詰める", Action::CutRangeClosingGap, state.frameRange));
    menu.push_back(separator());
    // What these select lasts only while Ctrl stays down.
    menu.push_back(subMenu(L"オブジェクト選択",
                           {item(L"全てのオブジェクトを選択", Action::SelectAll),
                            item(L"現在のフレーム以降に開始するオブジェクトを選択", Action::SelectAfterCursor),
                            item(L"現在のフレーム以前に終了するオブジェクトを選択", Action::SelectBeforeCursor),
                            item(L"現在のフレーム上にあるオブジェクトを選択", Action::SelectAtCursor)},
                           state.ctrl));
    // An empty plugin list leaves the submenu out instead of showing it greyed.
    if (!state.layerPlugins.empty()) {
        menu.push_back(plugins(state.layerPlugins, Action::LayerPlugin));
    }
    menu.push_back(separator());
    menu.push_back(special(Type::Window));
    return menu;
}

std::vector<Entry> buildObjectMenu(const EditLayerObjectMenu::State& state)
{
    std::vector<Entry> menu;
    menu.push_back(item(L"切り取り", Action::Cut));
    menu.push_back(item(L"コピー", Action::Copy));
    menu.push_back(item(L"貼り付け", Action::Paste, state.clipboardFilled));
    menu.push_back(item(L"削除", Action::Delete));
    menu.push_back(item(L"複製", Action::Duplicate));
    menu.push_back(item(L"分割", Action::Split, state.canSplit));
    menu.push_back(separator());
    menu.push_back(item(L"左側に詰める", Action::RemoveLeftGap));
    menu.push_back(item(L"切り取りして詰める", Action::CutClosingGap));
    menu.push_back(item(L"切り出し", Action::Trim, state.frameRange));
    menu.push_back(item(L"長さを変更", Action::ChangeLength));
    menu.push_back(separator());
    // Aligning needs something to align with, so the whole submenu is disabled below two selected
    // objects.
    menu.push_back(subMenu(L"整列",
                           {item(L"オブジェクトの開始点を揃える", Action::AlignStart),
                            item(L"オブジェクトの終了点を揃える", Action::AlignEnd),
                            item(L"オブジェクトの開始終了点を揃える", Action::AlignStartEnd), separator(),
                            item(L"オブジェクトを詰めて開始位置を揃える", Action::MoveAlignStart),
                            item(L"オブジェクトを詰めて終了位置を揃える", Action::MoveAlignEnd), separator(),
                            item(L"オブジェクトを均等配置", Action::SpaceEvenly)},
                           state.selectedCount >= 2));
    menu.push_back(separator());
    // Left out when it does not apply, unlike most entries here, which stay in place and are only
    // disabled.
    if (state.hasObject && state.canSeparateAudio) {
        menu.push_back(item(L"音声を分離", Action::SeparateAudio));
    }
    menu.push_back(item(L"オブジェクト名を変更", Action::Rename, state.hasObject));
    if (!state.objectPlugins.empty()) {
        menu.push_back(plugins(state.objectPlugins, Action::ObjectPlugin));
    }
    menu.push_back(separator());
    if (state.layerRangeObject && state.selectedCount >= 2) {
        menu.push_back(item(L"対象レイヤー範囲を調整", Action::AdjustLayerRange));
        menu.push_back(separator());
    }
    menu.push_back(item(L"中間点を追加", Action::AddSection, state.hasObject && state.canAddSection));
    // Points count from 1, so an object with two points accepts 1 and 2; other values mean that
    // the click hit no point.
    menu.push_back(item(L"中間点を削除", Action::DeleteSection,
                        state.hasObject && state.point >= 1 && state.point <= state.pointCount));
    menu.push_back(separator());
    menu.push_back(special(Type::Group));
    menu.push_back(separator());
    menu.push_back(item(L"エイリアスをファイルに保存", Action::SaveAliasFile));
    menu.push_back(item(L"エイリアスを作成", Action::CreateAlias));
    return menu;
}

Edit::EditService& edit()
{
    return *System::Singleton<Edit::EditService>::getInstance();
}

// The selection, else the live focus object.
Edit::EditCommand::ObjectList aliasObjects(const Edit::Scene& scene)
{
    if (!scene.view.selection.objects.empty()) {
        return scene.view.selection.objects;
    }
    const auto& focus = scene.view.focusObject;
    // A negative layer marks an object that is no longer placed on a layer, so it is not used as a
    // fallback. onContextMenu applies the same test.
    if (focus && focus->layer >= 0) {
        return {focus};
    }
    return {};
}

void saveAliasFile()
{
    const Edit::EditCommand::ObjectList objects = aliasObjects(*edit().getCurrentScene());
    if (objects.empty()) {
        return;
    }
    // The filter is a list of strings, each ended by a null, with one more null closing the list.
    // The nulls are appended as characters because a literal containing them would be cut at the
    // first one.
    const std::wstring filter = std::wstring(System::FilterDescription::kObject) + L'\0' + L"*.object" + L'\0' + L'\0';
    std::wstring path;
    if (Dialog::selectSaveFile(path, filter.c_str(), nullptr, true, Dialog::kOverwritePrompt)) {
        Edit::EditCommand::saveObjectAliasFile(path, objects);
    }
}

// Index is the position given out by plugins(), and objectMenu tells which of the two lists it
// belongs to. Without a plugin service nothing happens.
void callPlugin(bool objectMenu, std::int32_t index)
{
    auto* plugins = System::Singleton<Plugin::CommonPluginService>::getInstance();
    if (plugins == nullptr) {
        return;
    }
    if (objectMenu) {
        plugins->objectMenuCallback(index);
    } else {
        plugins->layerMenuCallback(index);
    }
}

std::vector<std::wstring> pluginLabels(const std::vector<Plugin::CommonPluginService::MenuEntry>& entries)
{
    std::vector<std::wstring> labels;
    for (const auto& entry : entries) {
        labels.push_back(entry.name);
    }
    return labels;
}

}  // namespace

// The selection count decides, not hasObject. The object menu can therefore open with no object
// under the pointer, which is why entries acting on a single object test hasObject as well.
std::vector<EditLayerObjectMenu::Entry> EditLayerObjectMenu::build(const State& state)
{
    return state.selectedCount > 0 ? buildObjectMenu(state) : buildLayerMenu(state);
}

// Runs the chosen action on the place and object recorded when the menu opened, not on the current
// pointer position. Commands called without an object or frame work from the editor's own state.
// Index is used by the plugin actions only.
void EditLayerObjectControl::runMenuAction(EditLayerObjectMenu::Action action, std::int32_t index,
                                           const MenuTarget& target)
{
    using Command = Edit::EditCommand;
    const auto& object = target.object;
    switch (action) {
    case Action::None:
        break;
    case Action::Paste:
        Command::pasteObject(target.row, target.frame);
        break;
    case Action::InsertNullFrame:
        Command::insertNullFrame(target.frame);
        break;
    case Action::CutRange:
    case Action::CutRangeClosingGap:
        Command::cutObjectInRange(action == Action::CutRangeClosingGap);
        break;
    case Action::SelectAll:
        selectAllObjects();
        break;
    case Action::SelectAfterCursor:
        selectObjectsAfterCursor();
        break;
    case Action::SelectBeforeCursor:
        selectObjectsBeforeCursor();
        break;
    case Action::SelectAtCursor:
        selectObjectsAtCursor();
        break;
    case Action::LayerPlugin:
    case Action::ObjectPlugin:
        callPlugin(action == Action::ObjectPlugin, index);
        break;
    case Action::Cut:
    case Action::CutClosingGap:
        Command::cutObject(action == Action::CutClosingGap);
        break;
    case Action::Copy:
        Command::copyObject();
        break;
    case Action::Delete:
        Command::deleteObject();
        break;
    case Action::Duplicate:
        Command::duplicateObject();
        break;
    case Action::Split:
        Command::splitObject(target.splitFrame);
        break;
    case Action::RemoveLeftGap:
        Command::removeObjectLeftGap();
        break;
    case Action::Trim:
        Command::trimObject();
        break;
    case Action::ChangeLength:
        Command::changeObjectLength();
        break;
    case Action::AlignStart:
        Command::alignObjectStart(object);
        break;
    case Action::AlignEnd:
        Command::alignObjectEnd(object);
        break;
    case Action::AlignStartEnd:
        Command::alignObjectStartEnd(object);
        break;
    case Action::MoveAlignStart:
        Command::moveAlignObjectStart(object);
        break;
    case Action::MoveAlignEnd:
        Command::moveAlignObjectEnd(object);
        break;
    case Action::SpaceEvenly:
        Command::changeObjectSpaceEvenly();
        break;
    case Action::SeparateAudio:
        Command::separateAudioObject();
        break;
    case Action::Rename:
        // The entry is disabled without an object, but the check is repeated here because the
        // command needs one; the section actions do the same.
        if (object) {
            Command::renameObject(object);
        }
        break;
    case Action::AdjustLayerRange:
        Command::adjustTargetLayerRange();
        break;
    case Action::AddSection:
        if (object) {
            // Uses splitFrame, the same frame that canAddSection was asked about when the menu was
            // built.
            Command::createSection(object, target.splitFrame);
        }
        break;
    case Action::DeleteSection:
        if (object) {
            Command::deleteSection(object, target.point);
        }
        break;
    case Action::SaveAliasFile:
        saveAliasFile();
        break;
    case Action::CreateAlias:
        Command::saveSelectedObjectAlias();
        break;
    }
}

// Walks the entry tree and calls itself for submenus. Order in the vector is order on screen.
void EditLayerObjectControl::fillContextMenu(Window::BaseMenu& menu, const std::vector<EditLayerObjectMenu::Entry>& entries,
                                             const MenuTarget& target)
{
    for (const Entry& entry : entries) {
        switch (entry.type) {
        case Type::Item: {
            // Action, index and target are captured by value because the entry tree is a temporary
            // that is gone before the menu is shown. The copied target also keeps its object
            // alive. The control itself is held by plain pointer and must outlive the menu.
            const Window::MenuItem added =
                menu.insertItem(entry.caption, [this, action = entry.action, index = entry.index, target] {
                    runMenuAction(action, index, target);
                });
            if (!entry.enabled) {
                (void)Platform::Ui::setItemEnabled(added.menu, added.commandId, false);
            }
            break;
        }
        case Type::Separator:
            menu.insertSeparator();
            break;
        case Type::SubMenu:
        case Type::ObjectAdd: {
            Window::BaseMenu sub(menu, entry.caption);
            if (entry.type == Type::ObjectAdd) {
                Menu::insertObjectAddMenu(sub, target.frame, target.row, std::uint8_t(entry.index));
            } else {
                fillContextMenu(sub, entry.children, target);
            }
            // A submenu has no command id to address it by, so it is disabled through its position
            // in the parent.
            if (!entry.enabled) {
                (void)Platform::Ui::setPositionEnabled(menu.menu, menu.getSubMenuPosition(sub), false);
            }
            break;
        }
        case Type::Group:
            edit().insertGroupMenu(menu);
            break;
        case Type::Window:
            owner.createWindowMenu(menu);
            break;
        }
    }
}

// Selects what was clicked, marks the target frame on the strip and opens the menu. Holding Ctrl
// ignores objects under the pointer, so the click counts as one on the layer.
void EditLayerObjectControl::onContextMenu(std::int32_t x, std::int32_t y)
{
    Edit::Scene& s = scene();
    const bool ctrl = Platform::Ui::isKeyDown(17);
    std::shared_ptr<Edit::Object> object = ctrl ? nullptr : findObjectAt(x, y);
    if (object && object->layer < 0) {
        object.reset();
    }
    const std::int32_t lastRow = std::max(s.layers.getLayerCount() - 1, 0);
    // A click above the first row counts as row 0 and one below the last row as the last row, so
    // the target row stays in range.
    const std::int32_t row = std::clamp(Timeline::yToLayer(std::max(y, 0), s.view.displayLayer, layerHeight), 0, lastRow);
    MenuTarget target;
    if (object) {
        // Has to come before the State is filled: the selected count and the split test read the
        // selection this call leaves behind.
        edit().selectObjectByClick(static_cast<Window::WindowMouse*>(this), object,
                                   edit().settings.clickLayerObjectSelectGroup != 0);
        // Ctrl is up, so no release will come; held, the window's activation after the menu
        // would count as one and empty the selection before the chosen command sees it.
        if (!ctrl && mouseCursor != nullptr && mouseCursor->getHoldKeyTarget() == this) {
            mouseCursor->setHoldKey(nullptr, 0);
        }
        // Set only for a clicked object; deleting a section later uses this number.
        target.point = findSectionPointAt(*object, x);
    } else if (edit().setCursorLayer(row)) {
        owner.redraw(false, true, false, false, -1);
    }
    target.object = object;
    target.row = row;
    target.frame = placeFrame(Timeline::xToFrame(x, s.view.displayFrame, s.view.zoom.getValue()));
    // Drawn after the selection and cursor row are settled, since repainting rows would drop the
    // saved pixels that the menu's callback puts back.
    drawDropCursor(target.frame);
    // Either the frame cursor or the clicked frame, depending on the setting. The checks below and
    // the commands later share this one value, so an enabled entry acts on the frame that was
    // tested.
    target.splitFrame = edit().settings.addSectionSplitByCursorFrame != 0 ? s.view.cursorFrame : target.frame;

    EditLayerObjectMenu::State state;
    const auto& selection = s.view.selection;
    state.selectedCount = selection.objects.size();
    state.hasObject = object != nullptr;
    state.ctrl = ctrl;
    state.clipboardFilled = !edit().copyBuffer.objects.empty();
    // A negative start or end means that no range is selected, so both have to be set.
    state.frameRange = s.view.selectedFrameStart >= 0 && s.view.selectedFrameEnd >= 0;
    state.point = target.point;
    state.pointCount = object ? std::int32_t(object->frame.sectionOffsets.size()) : 0;
    const std::int32_t split = target.splitFrame;
    state.canAddSection = object && object->canAddSection(split);
    // The split frame must lie after the start, or nothing would remain on the left. An object
    // from 10 to 20 can be split at 11 to 20, but not at 10 or 21. One such object in the
    // selection is enough.
    state.canSplit = selection.anyOf(
        [split](const Edit::Object& o) { return o.frame.start < split && split <= o.frame.end; });
    state.canSeparateAudio = object && Edit::EditCommand::canSeparateAudioObject();
    state.layerRangeObject = selection.hasControlObject;
    // Without the service both label lists stay empty, and the builders then leave out the plugin
    // submenus.
    if (auto* plugins = System::Singleton<Plugin::CommonPluginService>::getInstance()) {
        state.layerPlugins = pluginLabels(plugins->getLayerMenus());
        state.objectPlugins = pluginLabels(plugins->getObjectMenus());
    }

    Window::PopupMenu menu;
    fillContextMenu(menu, EditLayerObjectMenu::build(state), target);
    // The callback removes the drop cursor line by restoring the pixels saved by drawDropCursor.
    // If the rows were repainted in the meantime, the flag is clear and it does nothing.
    menu.show([this] { restoreSavedImage(); });
}

}  // namespace Component
