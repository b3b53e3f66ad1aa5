#include "media/VertexList.h"

namespace Media {

VertexList::~VertexList() = default;

}  // namespace Media
