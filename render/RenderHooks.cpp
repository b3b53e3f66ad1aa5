/*
 * Keeps the program's single RenderHooks, created with empty entries on first use.
 */
#include "render/RenderHooks.h"

namespace Render {

RenderHooks& renderHooks()
{
    static RenderHooks hooks;
    return hooks;
}

}  // namespace Render
