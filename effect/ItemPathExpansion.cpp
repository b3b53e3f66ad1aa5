/*
 * Returns the path unchanged, as a copy the caller owns.
 */
#include "effect/ItemPathExpansion.h"

namespace Effect {

std::wstring expandItemPath(const std::wstring& path)
{
    return path;
}

}  // namespace Effect
