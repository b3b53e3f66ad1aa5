/*
 * Holds the program's one hook table, built on the first call.
 */
#include "media/MediaHooks.h"

namespace Media {

MediaHooks& mediaHooks()
{
    static MediaHooks hooks;
    return hooks;
}

}  // namespace Media
