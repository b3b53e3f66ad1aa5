/*
 * Undoes and redoes a layer's move within its scene's table by remembering its index.
 */
#include "project/undo/LayerUndoMove.h"

#include "project/Layer.h"
#include "project/LayerObjectManager.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"

namespace Edit {

void LayerUndoMove::store(const Layer& layer)
{
    index = layer.index;
}

void LayerUndoMove::restore(const std::shared_ptr<Layer>& layer, UpdateSection& section) const
{
    if (section.scene) {
        // The start is the layer's present index, the target the stored one: a layer now at 5 with
        // 2 stored moves from 5 to 2.
        section.scene->layers.moveLayer(layer->index, index);
    }
    section.objectsChanged = true;
    section.timePanelChanged = true;
    section.objectChanged = true;
    section.layersChanged = true;
}

bool LayerUndoMove::commit(const LayerUndoMove& before, const LayerUndoMove& after)
{
    return before.index != after.index;
}

}  // namespace Edit
