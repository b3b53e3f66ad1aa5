/*
 * Edits what objects carry besides their timing: names, groups, effects, enable and lock switches,
 * movement parameters and control ranges, plus the step into text editing. The commands that
 * change data open an update section, begin an undo group, push an undo record if the undo service
 * exists, and only then write. Where the user is asked first, the dialog comes before the section,
 * so cancelling leaves no undo group. Adding or removing effects can alter an object's control
 * mark, and those commands compare it before and after through noteControlChange.
 */
#include "command/EditCommand.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command/EditCommandSupport.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "dialog/InputStringDialog.h"
#include "dialog/MovementSettingDialog.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementBase.h"
#include "platform/ui/KeyState.h"
#include "project/EditService.h"
#include "project/Group.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "window/Shortcut.h"

namespace Edit {

namespace {

using CommandSupport::editService;
using CommandSupport::undoService;

bool controlKeyDown()
{
    // An installed hook takes the place of the real keyboard state; an empty one falls through to
    // the platform.
    const auto& hook = editCommandHooks().isControlKeyDown;
    return hook ? hook() : Platform::Ui::isControlKeyDown();
}

void markFlagEdit(UpdateSection& section)
{
    section.itemValuesChanged = true;
    section.timePanelChanged = true;
    section.colorPanelChanged = true;
    section.objectChanged = true;
}

// The effect of the object's list that the pointer names, kept alive while the list changes.
std::shared_ptr<Effect::EffectBase> findShared(const Object& object, const Effect::EffectBase* effect)
{
    // Compares addresses, not contents. A null pointer or an effect belonging to another object
    // gives null, which callers treat as no match.
    if (effect != nullptr) {
        for (const auto& item : object.effects.list) {
            if (item.get() == effect) {
                return item;
            }
        }
    }
    return nullptr;
}

// A change of the control mark moves the ranges the layer's control objects cover.
void noteControlChange(UpdateSection& section, const Object& object, bool wasControl)
{
    // Call it after the edit with the mark read before it. If the mark is the same, the layer's
    // ranges are left alone.
    if (object.effects.controlObject == wasControl) {
        return;
    }
    if (auto* entry = section.scene->layers.findEntry(object.layer)) {
        entry->rangesDirty = true;
        section.objectsChanged = true;
    }
}

}  // namespace

// The dialog opens with the current name, and the object is touched only after it is confirmed.
void EditCommand::renameObject(const std::shared_ptr<Object>& object)
{
    static const char* place = "Edit::EditCommand::renameObject";
    if (!object) {
        return;
    }
    Dialog::InputStringDialog dialog(L"オブジェクト名を変更", object->name);
    if (!dialog.show()) {
        return;
    }
    System::Log::info(place, "rename object layer=%d frame=%d", object->layer, object->frame.start);
    UpdateSection section = editService(place).beginUpdateSection();
    section.objectChanged = true;
    section.timePanelChanged = true;
    section.beginUndoGroup();
    if (auto* undo = undoService()) {
        // Pushed while the object still has its old name.
        undo->pushObjectUpdate(object);
    }
    object->name = dialog.getText();
}

void EditCommand::setGroup()
{
    static const char* place = "Edit::EditCommand::setGroup";
    auto& edit = editService(place);
    // Taken by value, so the loop below works on a fixed list whatever happens to the scene's
    // selection during the update.
    const ObjectList selected = edit.getCurrentScene()->view.selection.objects;
    // A group needs at least two members.
    if (selected.size() < 2) {
        return;
    }
    System::Log::info(place, "set group object num=%d", int(selected.size()));
    UpdateSection section = edit.beginUpdateSection();
    section.beginUndoGroup();
    auto* undo = undoService();
    // The objects share this one instance, which is what makes them a group.
    const auto group = std::make_shared<Group>();
    for (const auto& object : selected) {
        if (undo != nullptr) {
            undo->pushObjectGroup(object);
        }
        object->setGroup(group);
    }
}

void EditCommand::clearGroup()
{
    static const char* place = "Edit::EditCommand::clearGroup";
    auto& edit = editService(place);
    System::Log::info(place, "clear group object");
    UpdateSection section = edit.beginUpdateSection();
    section.beginUndoGroup();
    auto* undo = undoService();
    for (const auto& object : getTargetObjects(*section.scene)) {
        if (undo != nullptr) {
            // The membership has to be recorded before removeGroup drops it.
            undo->pushObjectGroup(object);
        }
        object->removeGroup();
    }
}

// Adds the named effect to the object and to the matching objects the view finds. With flag set,
// the effect matched in each target is removed afterwards, which turns the addition into a
// replacement.
void EditCommand::setEffect(const std::shared_ptr<Object>& object, const wchar_t* effectName,
                            Effect::EffectBase* reference, bool flag)
{
    static const char* place = "Edit::EditCommand::setEffect";
    if (!object || effectName == nullptr) {
        return;
    }
    System::Log::infoW(place, L"set effect [%s] layer=%d frame=%d", effectName, object->layer,
                       object->frame.start);
    UpdateSection section = editService(place).beginUpdateSection();
    section.markObjectEffectsChanged(object);
    section.beginUndoGroup();
    const Scene& scene = *section.scene;

    // Stays null if reference is null or not in this object's list. The choice of the other
    // targets then goes by object kind instead of by matching effect.
    const auto before = findShared(*object, reference);
    // The object itself comes first, and the list is complete before any effect changes, so the
    // edits cannot influence which objects are found.
    std::vector<SceneView::EffectPair> targets{{object, before}};
    const auto others =
        before ? scene.view.findSameEffectPairs(*object, *before) : scene.view.findSameKindObjects(*object);
    targets.insert(targets.end(), others.begin(), others.end());

    auto* undo = undoService();
    for (const auto& [target, matching] : targets) {
        if (undo != nullptr) {
            undo->pushObjectEffect(target);
        }
        const bool wasControl = target->effects.controlObject;
        // A target without a matching effect passes null here.
        target->addEffect(effectName, matching.get());
        // Removal has to wait until after addEffect, which is given the old effect as its
        // reference.
        if (flag && matching) {
            target->removeEffect(*matching);
        }
        target->effects.normalizeEffects();
        // Comes after the list is normalized, so the comparison uses the mark the object ends up
        // with.
        noteControlChange(section, *target, wasControl);
    }
}

// Takes the effect from this one object only, unlike setEffect, which reaches matching objects
// too. An effect that is not in the object's list makes the call do nothing.
void EditCommand::removeEffect(const std::shared_ptr<Object>& object, Effect::EffectBase* effect)
{
    static const char* place = "Edit::EditCommand::removeEffect";
    // The shared pointer keeps the effect alive while removeEffect takes it out of the list.
    const auto target = object ? findShared(*object, effect) : nullptr;
    if (!target) {
        return;
    }
    System::Log::infoW(place, L"remove effect [%s] layer=%d frame=%d", target->name, object->layer,
                       object->frame.start);
    UpdateSection section = editService(place).beginUpdateSection();
    section.markObjectEffectsChanged(object);
    section.beginUndoGroup();
    if (auto* undo = undoService()) {
        undo->pushObjectEffect(object);
    }
    const bool wasControl = object->effects.controlObject;
    object->removeEffect(*target);
    noteControlChange(section, *object, wasControl);
}

namespace {

// With Ctrl held on one of the targets, the switch reaches all of them.
EditCommand::ObjectList switchTargets(const std::shared_ptr<Object>& object, const char* place)
{
    // The empty list makes the overloads that take a list return at once.
    if (!object) {
        return {};
    }
    if (controlKeyDown()) {
        auto targets = EditCommand::getTargetObjects(*editService(place).getCurrentScene());
        for (const auto& target : targets) {
            // The object must be among the targets itself. With Ctrl held over an object outside
            // them, only that object is switched.
            if (target == object) {
                return targets;
            }
        }
    }
    return {object};
}

}  // namespace

void EditCommand::setEnableObject(const std::shared_ptr<Object>& object, bool enable)
{
    // The key is read once here; the overload below does the work and knows nothing of the
    // keyboard.
    setEnableObject(switchTargets(object, "Edit::EditCommand::setEnableObject"), enable);
}

void EditCommand::setEnableObject(const ObjectList& objects, bool enable)
{
    static const char* place = "Edit::EditCommand::setEnableObject";
    if (objects.empty()) {
        return;
    }
    System::Log::info(place, "set enable effect num=%d enable=%d", int(objects.size()), enable ? 1 : 0);
    UpdateSection section = editService(place).beginUpdateSection();
    markFlagEdit(section);
    section.beginUndoGroup();
    auto* undo = undoService();
    for (const auto& object : objects) {
        const auto& list = object->effects.list;
        // The next step reads the first effect, so an object without effects has to be passed
        // over.
        if (list.empty()) {
            continue;
        }
        // A filter object is nothing but its filters; a media object keeps its
        // filters and only its source goes dark.
        const std::size_t count = list.front()->kind == Effect::EffectKind::Filter ? list.size() : 1;
        // The kind of the first effect decides: with three effects, a leading filter switches all
        // three, and another kind switches just the first.
        for (std::size_t i = 0; i < count; ++i) {
            if (undo != nullptr) {
                undo->pushEffectUpdate(list[i]);
            }
            // The stored flag is the inverse of the argument, so enabling writes false.
            list[i]->disable = !enable;
        }
    }
}

void EditCommand::setLockObject(const std::shared_ptr<Object>& object, bool lock)
{
    setLockObject(switchTargets(object, "Edit::EditCommand::setLockObject"), lock);
}

void EditCommand::setLockObject(const ObjectList& objects, bool lock)
{
    static const char* place = "Edit::EditCommand::setLockObject";
    if (objects.empty()) {
        return;
    }
    System::Log::info(place, "set lock effect num=%d lock=%d", int(objects.size()), lock ? 1 : 0);
    UpdateSection section = editService(place).beginUpdateSection();
    markFlagEdit(section);
    section.beginUndoGroup();
    auto* undo = undoService();
    for (const auto& object : objects) {
        // Locking reaches the whole effect list whatever the kind of the first effect, unlike
        // enabling.
        for (const auto& effect : object->effects.list) {
            if (undo != nullptr) {
                undo->pushEffectUpdate(effect);
            }
            effect->lock = lock;
        }
    }
}

// Stores movement parameters for the item, or for each member of its group if the group is linked,
// so that linked items keep the same settings.
void EditCommand::setMovementSettings(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item,
                                      const std::vector<double>& values)
{
    static const char* place = "Edit::EditCommand::setMovementSettings";
    if (!object) {
        return;
    }
    System::Log::info(place, "set movement settings layer=%d frame=%d", object->layer, object->frame.start);
    UpdateSection section = editService(place).beginUpdateSection();
    section.objectChanged = true;
    section.timePanelChanged = true;
    section.eventObject = object;
    section.beginUndoGroup();
    if (auto* undo = undoService()) {
        // One record of the object covers the writes to several group members below.
        undo->pushObjectSection(object);
    }
    // The values may be a member's own list: copy before writing any.
    const std::vector<double> copy = values;
    if (item.group != nullptr && item.group->linked) {
        for (auto* member : item.group->members) {
            // The member whose own list was passed in already holds the values, so it is skipped
            // by address.
            if (&member->movementParams != &values) {
                member->movementParams = copy;
            }
        }
    } else if (&item.movementParams != &values) {
        item.movementParams = copy;
    }
}

void EditCommand::openMovementSetting(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item)
{
    if (!object || item.movement == nullptr) {
        return;
    }
    // The dialog works on this copy, so cancelling leaves the item as it was.
    std::vector<double> values = item.getMovementParams();
    const std::wstring movement = item.movement->name;
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    // Both conditions are needed: without the service, or while it is inactive, the untranslated
    // names are shown.
    const bool translating = translate != nullptr && Translate::TranslateService::isActive();
    std::vector<std::wstring> names;
    for (const auto& name : item.movement->paramNames) {
        names.push_back(translating ? translate->translateEffect(name, movement) : name);
    }
    Dialog::MovementSettingDialog dialog;
    // Kept in a named variable so that the pointer from c_str stays valid while the dialog is
    // shown.
    const std::wstring title = translating ? translate->translateEffect(movement, movement) : movement;
    dialog.title = title.c_str();
    if (dialog.show(nullptr, names, values)) {
        setMovementSettings(object, item, values);
    }
}

// Switches a number group between linked and separate. When the link is on afterwards, the other
// members take over the movement of the given item, so the group starts out in step.
void EditCommand::toggleMovementGroup(const std::shared_ptr<Object>& object, Effect::EffectItemNumberGroup& group,
                                      Effect::EffectItemNumber& item)
{
    static const char* place = "Edit::EditCommand::toggleMovementGroup";
    if (!object) {
        return;
    }
    System::Log::info(place, "toggle move group layer=%d frame=%d", object->layer, object->frame.start);
    UpdateSection section = editService(place).beginUpdateSection();
    section.markObjectEffectsChanged(object);
    section.beginUndoGroup();
    if (auto* undo = undoService()) {
        undo->pushObjectSection(object);
    }
    // A fixed group keeps its link state, but if it is linked the copying below still takes place.
    if (!group.fixed) {
        group.linked = !group.linked;
    }
    if (!group.linked || item.group == nullptr || !item.group->linked) {
        return;
    }
    // One value for the start, one for the end and one per section point, so an object with three
    // section points has five.
    const auto points = std::int32_t(object->frame.sectionOffsets.size()) + 2;
    for (auto* member : item.group->members) {
        // The item is the source of the copy and already holds the settings.
        if (member == &item) {
            continue;
        }
        member->movement = item.movement;
        member->moveFlags = item.moveFlags;
        member->movementParams = item.movementParams;
        member->timeCurve = item.timeCurve;
        member->setValueCount(points);
    }
}

// Stretches the range of each selected control object down to the highest selected layer number.
// It needs a control object and at least one more object in the selection.
void EditCommand::adjustTargetLayerRange()
{
    static const char* place = "Edit::EditCommand::adjustTargetLayerRange";
    auto& edit = editService(place);
    const auto& selection = edit.getCurrentScene()->view.selection;
    if (!selection.hasControlObject || selection.objects.size() < 2) {
        return;
    }
    // Both the layer and the list are copied before the section opens, so the calculation rests on
    // the selection as it was.
    const std::int32_t maxLayer = selection.maxLayer;
    const ObjectList selected = selection.objects;
    UpdateSection section = edit.beginUpdateSection();
    section.objectsChanged = true;
    section.objectChanged = true;
    section.itemValuesChanged = true;
    section.timePanelChanged = true;
    section.colorPanelChanged = true;
    section.beginUndoGroup();
    auto* undo = undoService();
    for (const auto& object : selected) {
        // An object already on the highest layer is skipped, so the value written below is at
        // least 1.
        if (!object->effects.controlObject || object->layer >= maxLayer || object->effects.list.empty()) {
            continue;
        }
        if (undo != nullptr) {
            undo->pushObjectLayerRange(object);
        }
        // The range counts layers from the object's own: on layer 3 with a highest layer of 7 the
        // value is 4.
        object->effects.list.front()->getLayerRange().value = maxLayer - object->layer;
        if (auto* entry = section.scene->layers.findEntry(object->layer)) {
            // The layer's covered ranges follow from this value, so they are marked as out of
            // date.
            entry->rangesDirty = true;
        }
    }
}

void EditCommand::editTextObject()
{
    static const char* place = "Edit::EditCommand::editTextObject";
    auto& edit = editService(place);
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    // Text editing needs exactly one object; with none or several nothing happens, not even a
    // change of selection.
    if (targets.size() != 1) {
        return;
    }
    // Holds the object on its own account while the selection is cleared.
    const auto target = targets.front();
    edit.clearSelection(true);
    if (getTextObjectItem(target).item == nullptr) {
        return;
    }
    edit.setFocusObject(target);
    // The key that started the edit must not also type into the text.
    Window::Shortcut::discardCharMessages();
    // The hook is optional; without it the object still receives the focus.
    if (const auto& focus = editCommandHooks().focusTextEditor) {
        focus();
    }
}

}  // namespace Edit
