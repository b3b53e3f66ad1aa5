/*
 * Helpers for effect events that change more than the effect's own items: they find the object's
 * shared owner, write undo records, read the scene's rate and set the flags for what has changed.
 * Those taking an EffectEvent work through its scope and mostly do nothing or fall back when it is
 * absent. editEffect needs no event, as it opens an update section of its own.
 */
#include "effect/object/ObjectEventEdit.h"

#include "core/Singleton.h"
#include "effect/EffectEvent.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Effect::ObjectEventEdit {

namespace {

Undo::UndoService* undoService()
{
    return System::Singleton<Undo::UndoService>::getInstance();
}

}  // namespace

// The event has a plain pointer while undo records need the shared one, so the entry of the
// object's layer is searched for the same address.
std::shared_ptr<Edit::Object> sharedObject(const EffectEvent& event)
{
    if (event.object == nullptr || event.scope == nullptr || !event.scope->scene) {
        return {};
    }
    auto* entry = event.scope->scene->layers.findEntry(event.object->layer);
    if (entry == nullptr) {
        return {};
    }
    for (const auto& object : entry->objects) {
        if (object.get() == event.object) {
            return object;
        }
    }
    return {};
}

void pushEffectRecord(const EffectEvent& event)
{
    if (event.scope != nullptr) {
        event.scope->beginUndoGroup();
    }
    if (auto* undo = undoService(); undo != nullptr && event.effect) {
        undo->pushEffectUpdate(event.effect);
    }
}

void pushObjectRecord(const EffectEvent& event)
{
    if (event.scope != nullptr) {
        event.scope->beginUndoGroup();
    }
    // An object that is not found in its scene gets no record, though the undo group is already
    // open by then.
    if (auto object = sharedObject(event)) {
        if (auto* undo = undoService()) {
            // The frame range (the section record keeps only the section points), then
            // the section points with every effect's values.
            undo->pushObjectUpdate(object);
            undo->pushObjectSection(object);
        }
    }
}

std::pair<std::int32_t, std::int32_t> sceneRate(const EffectEvent& event)
{
    std::shared_ptr<Edit::Scene> scene = event.scope != nullptr ? event.scope->scene : nullptr;
    if (!scene) {
        if (auto* edit = System::Singleton<Edit::EditService>::getInstance()) {
            scene = edit->getCurrentScene();
        }
    }
    // A rate or scale of zero or less counts as no scene, so callers can divide by either. A scene
    // with 30000 and 1001 gives about 29.97 frames a second.
    if (!scene || scene->videoRate <= 0 || scene->videoScale <= 0) {
        return {30, 1};
    }
    return {scene->videoRate, scene->videoScale};
}

Edit::LayerObjectManager* layersOf(const EffectEvent& event)
{
    return event.scope != nullptr && event.scope->scene ? &event.scope->scene->layers : nullptr;
}

void markChanged(const EffectEvent& event)
{
    if (event.scope != nullptr) {
        event.scope->itemValuesChanged = true;
        event.scope->timePanelChanged = true;
        event.scope->objectChanged = true;
    }
}

void editEffect(const std::shared_ptr<EffectBase>& effect, const std::function<void()>& change)
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (!effect || edit == nullptr) {
        return;
    }
    if (const auto& stop = Edit::projectHooks().stopPlayer) {
        stop(0);
    }
    // The section lives until the function returns, so the undo record and the change both happen
    // inside it.
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.itemValuesChanged = true;
    section.beginUndoGroup();
    // The record is made while the effect still has its old values, so it must stay ahead of
    // change(). An empty function there would throw std::bad_function_call.
    if (auto* undo = undoService()) {
        undo->pushEffectUpdate(effect);
    }
    change();
}

}  // namespace Effect::ObjectEventEdit
