#include "panel/timeline/EditLayerObjectControl.h"

#include "core/Singleton.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/ObjectSnap.h"
#include "project/EditService.h"
#include "project/Scene.h"

namespace Component {

namespace {

Edit::EditService& edit()
{
    return *System::Singleton<Edit::EditService>::getInstance();
}

}  // namespace

// Snapping.

bool EditLayerObjectControl::findSnapFrame(std::int32_t frame, std::int32_t& distance, bool skipSelected,
                                           bool useTempoGrid, bool useCursor) const
{
    Timeline::SnapOptions options;
    options.skipSelected = skipSelected;
    options.tempoGrid = useTempoGrid && owner.tempoGrid != 0;
    options.cursor = useCursor;
    return Timeline::findSnapFrame(scene(), frame, distance, options);
}

std::int32_t EditLayerObjectControl::snapFrame(std::int32_t frame) const
{
    if (edit().settings.layerObjectMoveSnap == 0) {
        return frame;
    }
    const std::int32_t zoom = scene().view.zoom.getValue();
    std::int32_t distance = Timeline::snapDistance(zoom);
    if (findSnapFrame(frame, distance, false, true, true) && Timeline::snapApplies(distance, zoom)) {
        return frame + distance;
    }
    return frame;
}

}  // namespace Component
