/*
 * Copies a layer's settings out for undo and writes them back. The layer's index isn't part of the
 * record, so a restore doesn't move it in the table.
 */
#include "project/undo/LayerUndoUpdate.h"

#include "project/Layer.h"
#include "project/UpdateSection.h"

namespace Edit {

void LayerUndoUpdate::store(const Layer& layer)
{
    x = layer.x;
    y = layer.y;
    volume = layer.volume;
    balance = layer.balance;
    hide = layer.hide;
    lock = layer.lock;
    name = layer.name;
}

void LayerUndoUpdate::restore(const std::shared_ptr<Layer>& layer, UpdateSection& section) const
{
    layer->x = x;
    layer->y = y;
    layer->volume = volume;
    layer->balance = balance;
    layer->hide = hide;
    layer->lock = lock;
    layer->name = name;
    // objectsChanged stays unset, since no object changes layer and the layer object lists need no
    // update at the close.
    section.timePanelChanged = true;
    section.objectChanged = true;
    section.layersChanged = true;
}

bool LayerUndoUpdate::commit(const LayerUndoUpdate& before, const LayerUndoUpdate& after)
{
    return before.x != after.x || before.y != after.y || before.hide != after.hide || before.lock != after.lock
           || before.name != after.name || !(before.volume == after.volume) || !(before.balance == after.balance);
}

}  // namespace Edit
