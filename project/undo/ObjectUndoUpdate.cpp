/*
 * Snapshots an object's placement, name and section points and writes them back, moving the object
 * between layers when needed. Commit decides whether the section lists of the two snapshots stay
 * in memory, and restore leaves the object's points alone when its own list is null.
 */
#include "project/undo/ObjectUndoUpdate.h"

#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace Edit {

namespace {

// Two null names match; a null and a text do not.
bool sameName(const std::unique_ptr<std::wstring>& a, const std::unique_ptr<std::wstring>& b)
{
    if (!a || !b) {
        return !a && !b;
    }
    return *a == *b;
}

}  // namespace

void ObjectUndoUpdate::store(const Object& object)
{
    layer = object.layer;
    start = object.frame.start;
    end = object.frame.end;
    if (object.name.empty()) {
        name.reset();
    } else {
        name = std::make_unique<std::wstring>(object.name);
    }
    if (!object.frame.sectionOffsets.empty()) {
        sectionOffsets = std::make_unique<std::vector<std::int32_t>>(object.frame.sectionOffsets);
    }
}

void ObjectUndoUpdate::restore(const std::shared_ptr<Object>& object, UpdateSection& section) const
{
    object->frame.start = start;
    object->frame.end = end;
    if (section.scene) {
        auto& layers = section.scene->layers;
        // Looks the entry up by the layer the object is on now, before setObjectLayer can move it;
        // the new start and end may break that layer's order.
        if (auto* entry = layers.findEntry(object->layer)) {
            entry->sortDirty = true;
            entry->rangesDirty = entry->rangesDirty || object->effects.controlObject;
        }
        if (layer != object->layer) {
            layers.setObjectLayer(object, layer);
        }
    }
    if (name) {
        object->name = *name;
    } else {
        object->name.clear();
    }
    if (sectionOffsets) {
        object->frame.sectionOffsets = *sectionOffsets;
    }
    section.objectsChanged = true;
    section.sectionsChanged = true;
    section.timePanelChanged = true;
}

bool ObjectUndoUpdate::commit(ObjectUndoUpdate& before, ObjectUndoUpdate& after)
{
    // Offsets 10, 20 becoming 10, 25 keep both lists. One point becoming two frees both, and then
    // layer, frames and name alone decide.
    if (before.sectionOffsets && after.sectionOffsets && !before.sectionOffsets->empty()
        && before.sectionOffsets->size() == after.sectionOffsets->size()
        && *before.sectionOffsets != *after.sectionOffsets) {
        return true;
    }
    before.sectionOffsets.reset();
    after.sectionOffsets.reset();
    return before.layer != after.layer || before.start != after.start || before.end != after.end
           || !sameName(before.name, after.name);
}

}  // namespace Edit
