/*
 * Replaces an object's whole time record with what its frame section computes.
 */
#include "render/SectionTime.h"

#include "project/Object.h"

namespace Render {

void SectionTime::update(SectionTime& record, const Edit::Object& object, std::int32_t frame, double position)
{
    record = object.frame.getSectionTime(frame, position);
}

}  // namespace Render
