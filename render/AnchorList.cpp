#include "render/AnchorList.h"

namespace Anchor {

AnchorItem& AnchorList::add(AnchorItem item)
{
    items_.push_back(std::move(item));
    return items_.back();
}

void AnchorList::clear()
{
    items_.clear();
}

}  // namespace Anchor
