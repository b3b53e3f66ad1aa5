/*
 * Copies the section offset list out of an object and back as a whole, so points that were added
 * or removed return as well as moved ones.
 */
#include "project/undo/ObjectUndoSection.h"

#include "project/Object.h"
#include "project/UpdateSection.h"

namespace Edit {

void ObjectUndoSection::store(const Object& object)
{
    sectionOffsets = object.frame.sectionOffsets;
}

void ObjectUndoSection::restore(const std::shared_ptr<Object>& object, UpdateSection& section) const
{
    object->frame.sectionOffsets = sectionOffsets;
    section.sectionsChanged = true;
    section.timePanelChanged = true;
}

bool ObjectUndoSection::commit(const ObjectUndoSection& before, const ObjectUndoSection& after)
{
    return before.sectionOffsets != after.sectionOffsets;
}

}  // namespace Edit
