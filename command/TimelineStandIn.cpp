/*
 * Carries out selection and layer commands on the current scene's model. The selection commands
 * differ only in the predicate they pass to selectWhere. The layer commands check the index, open
 * an update section, flag what will change, begin an undo group and then alter the scene through
 * that section. Where an undo record is pushed relative to its change matters: old state is
 * recorded before it is altered, a new layer after it exists.
 */
#include "command/TimelineStandIn.h"

#include <functional>
#include <memory>

#include "command/EditCommand.h"
#include "command/EditCommandSupport.h"
#include "core/EventService.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "dialog/InputStringDialog.h"
#include "project/EditService.h"
#include "project/Layer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Edit::TimelineStandIn {

namespace {

EditService* currentEdit()
{
    auto* edit = System::Singleton<EditService>::getInstance();
    // A missing service and a missing scene both give null, so after one test callers can use the
    // scene directly.
    return edit != nullptr && edit->getCurrentScene() ? edit : nullptr;
}

// Adds every object the predicate takes; the listeners hear of it once.
void selectWhere(bool unlockedOnly, const std::function<bool(const Object&, std::int32_t cursor)>& take)
{
    auto* edit = currentEdit();
    if (edit == nullptr) {
        return;
    }
    Scene& scene = *edit->getCurrentScene();
    bool added = false;
    for (const auto& entry : scene.layers.entries) {
        // An entry may have no layer record; it then counts as unlocked.
        if (unlockedOnly && entry->layer && entry->layer->lock) {
            continue;
        }
        for (const auto& object : entry->objects) {
            // An object counts only in the entry whose index equals its own layer, so one listed
            // under another entry is passed over there.
            if (object->layer == entry->layer->index && take(*object, scene.view.cursorFrame)) {
                // selectObject stands on the left of the || so that it runs for every match; the
                // other way round, the first success would short-circuit all later calls.
                added = edit->selectObject(object, false) || added;
            }
        }
    }
    auto* events = System::Singleton<Event::EventService>::getInstance();
    // The listeners are called only if something was added and the selection now holds at least
    // two objects.
    if (added && events != nullptr && scene.view.selection.objects.size() >= 2) {
        events->selectionListeners.call();
    }
}

}  // namespace

void selectAllObjects()
{
    selectWhere(false, [](const Object&, std::int32_t) { return true; });
}

void selectObjectsAfterCursor()
{
    selectWhere(true, [](const Object& object, std::int32_t cursor) { return object.frame.start >= cursor; });
}

void selectObjectsBeforeCursor()
{
    // The bound is inclusive: with the cursor at 20, an object spanning frames 10 to 20 is taken
    // here and by selectObjectsAtCursor, but not by selectObjectsAfterCursor.
    selectWhere(true, [](const Object& object, std::int32_t cursor) { return object.frame.end <= cursor; });
}

void selectObjectsAtCursor()
{
    selectWhere(false, [](const Object& object, std::int32_t cursor) {
        return object.frame.start <= cursor && cursor <= object.frame.end;
    });
}

void renameLayer(std::int32_t layer)
{
    static const char* place = "Edit::TimelineStandIn::renameLayer";
    auto* edit = currentEdit();
    if (edit == nullptr || layer < 0 || layer > LayerObjectManager::MaxLayerIndex) {
        return;
    }
    // A layer without a record is offered with an empty name; the record itself is made only after
    // the dialog is confirmed.
    const auto& current = edit->getCurrentScene()->layers.getEntry(layer).layer;
    Dialog::InputStringDialog dialog(L"レイヤー名を変更", current ? current->name : std::wstring());
    // Leaving the dialog without confirming returns before the update section opens, so no undo
    // group is begun.
    if (!dialog.show()) {
        return;
    }
    System::Log::info(place, "rename layer layer=%d", layer);
    UpdateSection section = edit->beginUpdateSection();
    section.layersChanged = true;
    section.timePanelChanged = true;
    section.beginUndoGroup();
    const auto& target = section.scene->layers.ensureLayer(layer).layer;
    if (auto* undo = CommandSupport::undoService()) {
        // Pushed while the record still carries the old name; after the assignment below there
        // would be no old name to keep.
        undo->pushLayerUpdate(target);
    }
    target->name = dialog.getText();
}

void insertLayer(std::int32_t layer)
{
    static const char* place = "Edit::TimelineStandIn::insertLayer";
    auto* edit = currentEdit();
    if (edit == nullptr || layer < 0 || layer > LayerObjectManager::MaxLayerIndex) {
        return;
    }
    System::Log::info(place, "insert layer layer=%d", layer);
    UpdateSection section = edit->beginUpdateSection();
    section.layersChanged = true;
    section.objectsChanged = true;
    section.objectChanged = true;
    section.timePanelChanged = true;
    section.beginUndoGroup();
    auto& layers = section.scene->layers;
    layers.ensureLayer(layer);
    const auto inserted = layers.insertLayer(layer);
    if (auto* undo = CommandSupport::undoService()) {
        undo->pushLayerCreate(inserted);
    }
}

void deleteLayer(std::int32_t layer)
{
    static const char* place = "Edit::TimelineStandIn::deleteLayer";
    auto* edit = currentEdit();
    // Only an existing layer can be deleted, so the bound is the layer count, not the highest
    // allowed index: with 3 layers, 0 to 2 pass.
    if (edit == nullptr || layer < 0 || layer >= edit->getCurrentScene()->layers.getLayerCount()) {
        return;
    }
    System::Log::info(place, "delete layer layer=%d", layer);
    UpdateSection section = edit->beginUpdateSection();
    section.layersChanged = true;
    section.objectsChanged = true;
    section.objectChanged = true;
    section.timePanelChanged = true;
    section.beginUndoGroup();
    // Must precede the loop, which may clear the focus.
    EditCommand::recordFocus(section);
    auto& layers = section.scene->layers;
    auto& selection = section.scene->view.selection;
    auto* undo = CommandSupport::undoService();
    // Copied: removing the layer empties its list.
    const auto objects = layers.getEntry(layer).objects;
    for (const auto& object : objects) {
        if (object->layer != layer) {
            continue;
        }
        if (undo != nullptr) {
            undo->pushObjectDelete(object);
        }
        // Selection and focus are cleared of the object here, so that the view does not go on
        // referring to objects of a removed layer.
        if (object->selected) {
            selection.removeObject(*object);
        }
        if (section.scene->view.focusObject == object) {
            section.scene->view.focusObject = nullptr;
            section.focusChanged = true;
        }
    }
    // The layer's record after the objects': undo puts the layer back first.
    const auto removed = layers.getEntry(layer).layer;
    if (undo != nullptr) {
        undo->pushLayerDelete(removed);
    }
    // Comes last, because the steps above still read the layer's objects and record from its
    // entry.
    layers.removeLayer(layer);
}

}  // namespace Edit::TimelineStandIn
