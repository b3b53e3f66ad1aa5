/*
 * Undoes and redoes the creation or deletion of a layer through its index alone. The record holds
 * no copy of the layer: restore gets the layer itself from the caller.
 */
#include "project/undo/LayerUndoCreateDelete.h"

#include "project/Layer.h"
#include "project/LayerObjectManager.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace Edit {

void LayerUndoCreateDelete::store(const Layer& layer)
{
    index = layer.index;
}

void LayerUndoCreateDelete::restore(const std::shared_ptr<Layer>& layer, UpdateSection& section) const
{
    if (section.scene) {
        auto& layers = section.scene->layers;
        if (index == -1) {
            layers.removeLayer(layer->index);
        } else {
            // Set first, so the layer already carries the index it is inserted at.
            layer->index = index;
            layers.insertLayer(index, layer);
        }
    }
    // Set even without a scene.
    section.objectsChanged = true;
    section.timePanelChanged = true;
    section.objectChanged = true;
    section.layersChanged = true;
}

bool LayerUndoCreateDelete::commit(const LayerUndoCreateDelete& before, const LayerUndoCreateDelete& after)
{
    return before.index != after.index;
}

}  // namespace Edit
