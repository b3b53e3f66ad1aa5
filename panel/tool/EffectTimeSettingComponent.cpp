/*
 * Shows and edits the time curve of one number item, with a title that names the item and its
 * movement. A target comes from the focus listener, from the title's menu or from setTarget, and
 * lives in the editor's target, which the other methods read. After a change of target, the title
 * is renewed and the property panel repainted, because isEditing answers from that same target.
 * refreshTimeSetting brings the anchors back in line with the item, or drops a target that no
 * longer qualifies. Presets travel as plain value lists between the editor and the parameter
 * manager.
 */
#include "panel/tool/EffectTimeSettingComponent.h"

#include <algorithm>

#include "command/PopupMenuBuilder.h"
#include "core/FileName.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "dialog/DialogItemComboBox.h"
#include "dialog/ErrorBox.h"
#include "dialog/InputNameLabelDialog.h"
#include "dialog/WarningBox.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementBase.h"
#include "effect/movement/MovementParamsDefine.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/StyleImageSet.h"
#include "panel/property/SettingComponent.h"
#include "panel/tool/EffectItemTarget.h"
#include "panel/tool/EffectTimeSettingControl.h"
#include "platform/ui/Menu.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "core/TranslateService.h"
#include "window/BaseMenu.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"
#include "window/widget/WindowTitleControl.h"

namespace Component {

namespace {

// The preset button's picture in the window's image set.
constexpr std::size_t kPresetPicture = 20;
constexpr std::int32_t kToolTipDuration = 3000;

// Points into the effect service, which keeps ownership. Null without the service: the preset menu
// then lists no presets, and createPreset returns at once.
Effect::MovementParamsManager* paramsManager()
{
    auto* effects = System::Singleton<Effect::EffectService>::getInstance();
    return effects != nullptr ? &effects->movementParams : nullptr;
}

std::shared_ptr<Edit::Object> focusOfCurrentScene()
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    return edit != nullptr && edit->getCurrentScene() ? edit->getCurrentScene()->view.focusObject : nullptr;
}

// Accepts null, so the result of a failed dynamic_cast can be passed straight in. An item without
// a movement has no time curve to edit.
bool isTimeControlled(const Effect::EffectItemNumber* item)
{
    return item != nullptr && item->movement != nullptr && item->movement->usesTimeCurve != 0;
}

void showToolTip(const wchar_t* text)
{
    Window::ToolTips::showAtCursor(Window::translateMenuCaption(text), kToolTipDuration);
}

}  // namespace

EffectTimeSettingComponent::EffectTimeSettingComponent()
    : Window::WindowClientRenderTarget(L"時間制御編集", "Window.setting.time",
                                       Window::PlacementRecord{0.5f, 0.7f, 0.8f, 1.0f, 3, false}, 2),
      controls(getHostTarget(), &rectangle, &rectangle, 200)
{
    acceptContextMenu = 1;
    // Loaded before the editor is built, because the two display flags are handed to its
    // constructor.
    loadOwnSettings({&displaySectionPositionParameter, &displaySectionTimeParameter, &showWindowTargetMovementParameter});
    const std::int32_t h = Setting::Metric::settingItemHeight;
    title = std::make_unique<WindowTitleControl>(&controls, *this, h, L"時間制御", nullptr, true);
    title->clickAction = [this](WindowTitleControl&) { showTargetMenu(); };
    Resource::StyleImageSet* images = title->images;
    // Without an image set the button is still added, just without a picture, so the presets stay
    // reachable.
    Control::BitmapButtonControl* presets =
        title->addBitmapButton(images != nullptr ? images->bitmaps[kPresetPicture].createResource() : nullptr);
    presets->toolTipText = Window::translateMenuCaption(L"制御点のプリセットを読込");
    presets->clickCallback = [this](Control::ButtonControl&) { showPresetMenu(); };
    title->addCloseButton(*this);
    editor = std::make_unique<EffectTimeSettingControl>(&controls, *this, displaySectionPosition, displaySectionTime);
    editor->layoutY = h;

    if (Event::EventService* events = getEventService()) {
        events->focusObjectListeners.subscribe(
            getEventOwner(), [this](const std::shared_ptr<Edit::Object>& object) { targetFocusObject(object); });
        events->cursorFrameListeners.subscribe(getEventOwner(), [this](int frame) { editor->updateCursor(frame); });
        // A new scene has its own focus and its own cursor frame, and the event carries neither.
        // The target is changed first, then the editor gets the frame of the scene that is now
        // current.
        events->currentSceneListeners.subscribe(getEventOwner(), [this](int) {
            targetFocusObject(focusOfCurrentScene());
            if (auto* edit = System::Singleton<Edit::EditService>::getInstance(); edit != nullptr && edit->getCurrentScene()) {
                editor->updateCursor(edit->getCurrentScene()->view.cursorFrame);
            }
        });
    }
    updateTitle();
}

EffectTimeSettingComponent::~EffectTimeSettingComponent()
{
    // The listeners use the editor through this, so they are removed before it is destroyed.
    if (Event::EventService* events = getEventService()) {
        events->removeListeners(getEventOwner());
    }
    saveOwnSettings({&displaySectionPositionParameter, &displaySectionTimeParameter, &showWindowTargetMovementParameter});
    editor.reset();
    title.reset();
}

void EffectTimeSettingComponent::recreateClient(bool visible)
{
    System::Singleton<EffectTimeSettingComponent>::recreateInstance(visible);
}

void EffectTimeSettingComponent::procMove()
{
    controls.updateRect();
}

void EffectTimeSettingComponent::procPaint()
{
    Media::RenderTargetWindow* host = getHostTarget();
    if (isHidden() || host == nullptr || host->target == nullptr) {
        return;
    }
    paintBackground();
    title->procPaint();
    editor->procPaint();
}

void EffectTimeSettingComponent::repaintPropertyPanel()
{
    if (auto* properties = System::Singleton<SettingComponent>::getInstance()) {
        properties->repaint();
    }
}

// True for the bound item and for the other members of its group. If X of a group X, Y, Z is
// bound, Y and Z count as being edited too. A group with a single member adds nothing, and a
// hidden panel edits nothing.
bool EffectTimeSettingComponent::isEditing(const Effect::EffectItem* item) const
{
    const auto* bound = static_cast<const Effect::EffectItemNumber*>(editor->target.item);
    if (item == nullptr || bound == nullptr || isHidden()) {
        return false;
    }
    if (bound == item) {
        return true;
    }
    const Effect::EffectItemNumberGroup* group = bound->group;
    return group != nullptr && group->members.size() >= 2
           && std::find(group->members.begin(), group->members.end(), item) != group->members.end();
}

// Binds a given item and brings up the panel if it is hidden. The effect that holds the item is
// searched for in the object; when there is none, the call does nothing and the earlier target
// stays. showWindowTargetMovement is not tested here, so a caller that respects the option has to
// test it first.
void EffectTimeSettingComponent::setTarget(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber* item)
{
    if (!object || item == nullptr) {
        return;
    }
    const std::shared_ptr<Effect::EffectBase> holder = EffectItemTarget::findHolder(*object, item);
    if (!holder) {
        return;
    }
    editor->setTarget(object, holder, item);
    updateTitle();
    if (isHidden()) {
        if (auto* windows = System::Singleton<Window::WindowService>::getInstance()) {
            // Rebuilt in a window of its own, the new panel takes the same target.
            windows->showPanel(this, [object, item](Window::WindowClient& rebuilt) {
                static_cast<EffectTimeSettingComponent&>(rebuilt).setTarget(object, item);
            });
        }
    }
    repaintPropertyPanel();
}

// Picks the first time-controlled number of one effect. That effect is the front one, or the
// second when the front is an input: for input, A, B just A is searched, and an input standing
// alone is searched itself. Without a match, with a null object or while the panel is hidden, the
// target is cleared.
void EffectTimeSettingComponent::targetFocusObject(const std::shared_ptr<Edit::Object>& object)
{
    if (!isHidden() && object && !object->effects.list.empty()) {
        const auto& effects = object->effects.list;
        std::shared_ptr<Effect::EffectBase> effect = effects.front();
        if (effect->kind == Effect::EffectKind::Input && effects.size() > 1) {
            effect = effects[1];
        }
        for (Effect::EffectItem* item : effect->items) {
            // Relies on the order of the enumeration: the number types have to stay together
            // between Number and SpeedNumber.
            if (item->typeCode < Effect::EffectItemType::Number || item->typeCode > Effect::EffectItemType::SpeedNumber) {
                continue;
            }
            auto* number = dynamic_cast<Effect::EffectItemNumber*>(item);
            if (isTimeControlled(number)) {
                editor->setTarget(object, effect, number);
                updateTitle();
                repaintPropertyPanel();
                return;
            }
        }
    }
    if (editor->clearTarget()) {
        updateTitle();
    }
}

// Null as the event object means that any object may have changed; a different object than the
// bound one is ignored. The target survives while its object is on a layer, the effect is still in
// the object's list and the item's movement still uses a time curve. Then the anchors are read
// again from the item, otherwise the target is cleared.
void EffectTimeSettingComponent::refreshTimeSetting(const std::shared_ptr<Edit::Object>& eventObject)
{
    const EffectItemTarget& target = editor->target;
    if (target.item == nullptr || (eventObject && eventObject != target.object)) {
        return;
    }
    const auto& effects = target.object->effects.list;
    const auto* item = static_cast<const Effect::EffectItemNumber*>(target.item);
    if (target.object->layer != -1 && std::find(effects.begin(), effects.end(), target.effect) != effects.end()
        && isTimeControlled(item)) {
        editor->setAnchorsFromParams(item->timeCurve);
        editor->procPaint();
        updateTitle();
        return;
    }
    if (editor->clearTarget()) {
        updateTitle();
    }
}

void EffectTimeSettingComponent::updateTitle()
{
    const EffectItemTarget& target = editor->target;
    const auto* item = static_cast<const Effect::EffectItemNumber*>(target.item);
    // With a target the title is the item's caption, a space and the movement's name. The name is
    // translated on its own first, through the effect translations and only while translation is
    // active. Without a target the title falls back to its default.
    if (item != nullptr && item->movement != nullptr) {
        std::wstring movement = item->movement->name;
        auto* languages = System::Singleton<Translate::TranslateService>::getInstance();
        if (languages != nullptr && Translate::TranslateService::isActive()) {
            movement = languages->translateEffect(movement, movement);
        }
        title->setTitle(Window::translateMenuCaption(target.getNumberCaption() + L" " + movement));
    } else {
        title->updateTitle();
    }
    title->procPaint();
}

// False means that a tool tip has told the user why there is nothing to choose, and showTargetMenu
// then opens no menu. The list is built from the object in focus now, which need not be the one
// the editor is bound to.
bool EffectTimeSettingComponent::buildTargetMenu(Window::BaseMenu& menu)
{
    const std::shared_ptr<Edit::Object> object = focusOfCurrentScene();
    if (!object) {
        showToolTip(L"設定対象のオブジェクトをフォーカスすると表示されます");
        return false;
    }
    const std::vector<EffectItemTarget> targets = EffectItemTarget::listTimeTargets(object);
    if (targets.empty()) {
        showToolTip(L"時間制御の設定対象の項目がありません");
        return false;
    }
    for (const EffectItemTarget& entry : targets) {
        // A copy, because the list of targets ends with this method while the callback keeps its
        // entry. The entry already names object, effect and item, so the callback can go to the
        // editor directly, without the search in setTarget.
        const EffectItemTarget chosen = entry;
        const Window::MenuItem added = menu.insertItem(entry.getNumberCaption(), [this, chosen] {
            editor->setTarget(chosen.object, chosen.effect, static_cast<Effect::EffectItemNumber*>(chosen.item));
            updateTitle();
            repaintPropertyPanel();
        });
        Platform::Ui::setItemChecked(added.menu, added.commandId, entry.item == editor->target.item);
    }
    return true;
}

void EffectTimeSettingComponent::showTargetMenu()
{
    Window::PopupMenu menu;
    if (buildTargetMenu(menu)) {
        menu.show();
    }
}

// False, with a tool tip, when no item is bound, since a preset would have nothing to act on.
// Hidden presets are left out. The entry for creating a preset is added even when the list is
// empty.
bool EffectTimeSettingComponent::buildPresetMenu(Window::BaseMenu& menu)
{
    if (editor->target.item == nullptr) {
        showToolTip(L"時間制御の設定対象を選択すると表示されます");
        return false;
    }
    if (Effect::MovementParamsManager* manager = paramsManager()) {
        // Kept for the whole loop, so presets with the same label share one sub menu.
        Menu::SubMenuCache subMenus;
        for (const Effect::MovementParamsDefine* preset : manager->getMovementParamsList()) {
            if (preset->hide != 0) {
                continue;
            }
            const std::wstring label = preset->label.empty() ? preset->label : Window::translateMenuCaption(preset->label);
            Window::BaseMenu& place = Menu::getSubMenuByPath(label, menu, subMenus);
            // The callback holds its own copy of the values and no pointer to the preset, because
            // reloadMovementParams may replace the manager's presets.
            const std::vector<double> values = preset->values;
            place.insertItem(preset->getName(), [this, values] { editor->applyControlParams(values); });
        }
    }
    menu.insertSeparator();
    menu.insertItem(L"現在の設定でプリセットを作成", [this] { createPreset(); });
    return true;
}

void EffectTimeSettingComponent::showPresetMenu()
{
    Window::PopupMenu menu;
    if (buildPresetMenu(menu)) {
        menu.show();
    }
}

// Asks for a name and label until they are usable or the user cancels, then saves the editor's
// curve and reloads the presets. The collected preset pointers are used by the dialog alone; the
// reload has to stay after the loop, or they could point to presets that are gone.
void EffectTimeSettingComponent::createPreset()
{
    Effect::MovementParamsManager* manager = paramsManager();
    if (manager == nullptr) {
        return;
    }
    std::vector<const Effect::MovementParamsDefine*> userPresets;
    for (const Effect::MovementParamsDefine* preset : manager->getMovementParamsList()) {
        if (preset->isBuiltIn == 0) {
            userPresets.push_back(preset);
        }
    }
    const std::vector<std::wstring> labels = manager->getMovementParamsLabelList();
    // Declared outside the loop, so a dialog that opens again after a refusal shows what was
    // entered before.
    std::wstring name;
    std::wstring label;
    std::wstring path;
    for (;;) {
        Dialog::InputNameLabelFolderDialog dialog(L"プリセットを作成 - 時間制御", L"プリセット名", name, label);
        dialog.labelBox->choices = labels;
        // Suggests the names of the user's presets that carry the label now in the label box. It
        // is worked out anew on each call, so the suggestions follow the label.
        dialog.nameBox->fillChoices = [&userPresets, labelBox = dialog.labelBox](std::vector<std::wstring>& choices) {
            choices.clear();
            for (const Effect::MovementParamsDefine* preset : userPresets) {
                if (preset->label == labelBox->text) {
                    choices.push_back(preset->getName());
                }
            }
        };
        if (!dialog.show()) {
            return;
        }
        name = dialog.getName();
        label = dialog.getLabel();
        const Effect::MovementParamsDefine* existing = manager->findMovementParams(name);
        // The names of built-in presets are reserved. The warning leads back to the dialog and not
        // out of the method.
        if (existing != nullptr && existing->isBuiltIn != 0) {
            Dialog::showWarningBox(Window::translateMenuCaption(L"既定のプリセットは変更出来ません"),
                                   System::utf8ToWide(Dialog::kApplicationCaption));
            continue;
        }
        // The name becomes the file name: "ease" gives ease.params in the user's folder. If that
        // file exists the user has to agree to overwrite it, and a refusal opens the dialog again.
        path = System::FileName::expandedPath(L"%Default%/" + name + L".params");
        if (!System::File::exists(path) || Dialog::showConfirm(L"同名のプリセットが存在しています\n上書きしますか？", false)) {
            break;
        }
    }
    try {
        Effect::MovementParamsDefine::saveMovementParamsFile(path, editor->getControlParams());
    } catch (const std::exception& error) {
        // The cause goes to the log and the user sees a general message. The method goes on, so
        // the reload below runs after a failed save as well.
        System::Log::error("Component::EffectTimeSettingComponent::createPreset", "%s", error.what());
        Dialog::showError(L"プリセットの保存に失敗しました");
    }
    manager->reloadMovementParams();
    // The file was written from the path and the curve's values alone, so the label is set on the
    // preset in memory. It has to be looked up after the reload, which is what makes a new preset
    // known to the manager.
    if (Effect::MovementParamsDefine* saved = manager->findMovementParams(name)) {
        saved->label = label;
    }
}

void EffectTimeSettingComponent::createWindowMenu(Window::BaseMenu& menu)
{
    // Turns one display flag over and repaints the editor at once. The flag comes in as a
    // reference to the member, so the destructor saves the new value.
    const auto toggle = [this](std::int32_t& flag) {
        flag = flag != 0 ? 0 : 1;
        editor->procPaint();
    };
    const Window::MenuItem positions =
        menu.insertItem(L"中間点の位置を表示", [this, toggle] { toggle(displaySectionPosition); });
    Platform::Ui::setItemChecked(positions.menu, positions.commandId, displaySectionPosition != 0);
    const Window::MenuItem times = menu.insertItem(L"中間点の時間を表示", [this, toggle] { toggle(displaySectionTime); });
    Platform::Ui::setItemChecked(times.menu, times.commandId, displaySectionTime != 0);
    menu.insertSeparator();
    {
        Window::BaseMenu options(menu, L"オプション");
        const Window::MenuItem show = options.insertItem(L"時間制御の設定対象へ変更した時にウィンドウを表示", [this] {
            // Has no effect on what the editor draws, so unlike the two entries above it needs no
            // repaint.
            showWindowTargetMovement = showWindowTargetMovement != 0 ? 0 : 1;
        });
        Platform::Ui::setItemChecked(show.menu, show.commandId, showWindowTargetMovement != 0);
    }
    WindowClientRenderTarget::createWindowMenu(menu);
}

}  // namespace Component
