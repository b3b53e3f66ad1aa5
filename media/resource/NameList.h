#pragma once

#include "core/SelectList.h"

#include <cstdint>
#include <list>
#include <string>

namespace Resource {

// A select list that owns its names. The figure and transition lists each keep one for
// the whole process: the parameter items that choose a figure or a wipe bind it when
// they are built, which can be before the resource service exists.
class NameList final : public System::SelectList {
public:
    // Adds index -> name unless the index is present.
    void add(std::int32_t index, const std::wstring& name);
    // Test only: back to no entries.
    void clear();

private:
    std::list<std::wstring> ownedNames;
};

}  // namespace Resource
