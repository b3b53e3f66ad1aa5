#include "render/AnchorList.h"

namespace Anchor {

AnchorItem& AnchorList::add(std::int32_t kind, std::uint32_t flags)
{
    items_.push_back(std::make_unique<AnchorItem>(AnchorItem{kind, flags}));
    return *items_.back();
}

void AnchorList::clear()
{
    items_.clear();
}

}  // namespace Anchor
