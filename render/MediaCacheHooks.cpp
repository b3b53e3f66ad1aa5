#include "render/MediaCacheHooks.h"

namespace Cache {

MediaCacheHooks& mediaCacheHooks()
{
    static MediaCacheHooks hooks;
    return hooks;
}

}  // namespace Cache
