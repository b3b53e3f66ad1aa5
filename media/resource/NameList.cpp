/*
 * Stores its own copy of each name and registers a pointer to that copy in the base select list.
 */
#include "media/resource/NameList.h"

namespace Resource {

void NameList::add(std::int32_t index, const std::wstring& name)
{
    if (names.count(index) != 0) {
        return;
    }
    // List nodes do not move, so earlier pointers stay valid as names are added.
    ownedNames.push_back(name);
    insertValue(index, ownedNames.back().c_str());
}

void NameList::clear()
{
    names.clear();
    values.clear();
    ownedNames.clear();
}

}  // namespace Resource
