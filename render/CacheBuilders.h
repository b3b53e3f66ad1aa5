#pragma once

namespace Render {

// Tells the cache holder how to build the render pipeline's caches; start-up
// calls it before the holder is created.
void installCacheBuilders();

}  // namespace Render
