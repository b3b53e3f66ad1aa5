/*
 * Spreads the points of one object evenly over its length. Only the offsets are rewritten, after
 * an undo record of the object is pushed; its start, end and number of points stay the same.
 */
#include "command/EditCommand.h"

#include "command/EditCommandSupport.h"
#include "core/Log.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Edit {

void EditCommand::changeSectionSpaceEvenly(const std::shared_ptr<Object>& object)
{
    static const char* place = "Edit::EditCommand::changeSectionSpaceEvenly";
    auto& edit = CommandSupport::editService(place);
    if (!object) {
        return;
    }
    System::Log::info(place, "change section space evenly");
    UpdateSection section = edit.beginUpdateSection();
    section.objectsChanged = true;
    section.sectionsChanged = true;
    section.timePanelChanged = true;
    section.objectChanged = true;
    section.beginUndoGroup();
    if (auto* undo = CommandSupport::undoService()) {
        undo->pushObjectUpdate(object);
    }
    auto& offsets = object->frame.sectionOffsets;
    const std::int64_t parts = std::int64_t(offsets.size()) + 1;
    if (parts <= 1) {
        return;
    }
    // Offsets stay strictly rising inside the object: there are fewer midpoints than frames.
    const std::int64_t length = std::int64_t(object->frame.end) - object->frame.start + 1;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // Multiplying before dividing keeps rounding errors from adding up, and 64 bits hold the
        // product. For 10 frames and two points there are three parts, and the offsets become 3
        // and 6.
        offsets[i] = std::int32_t(length * std::int64_t(i + 1) / parts);
    }
}

}  // namespace Edit
