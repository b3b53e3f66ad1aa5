#include "project/ObjectAliasData.h"

#include "project/Object.h"

// Not yet built: the copy buffer.
namespace Edit {

void ObjectAliasData::pushObject(const Object&) {}
void ObjectAliasData::clear()
{
    objects.clear();
    range = SelectionRange();
}
bool ObjectAliasData::canPasteAt(std::int32_t, std::int32_t&) const { return true; }
bool ObjectAliasData::findFreeLayerOffset(std::int32_t&) const { return true; }
void ObjectAliasData::paste(std::int32_t, std::int32_t) {}
std::shared_ptr<Object> ObjectAliasData::pasteInto(UpdateSection&, std::int32_t, std::int32_t, bool) { return {}; }

}  // namespace Edit
