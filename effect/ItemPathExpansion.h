#pragma once

#include <string>

namespace Effect {

// Expands the leading path variable of a file or folder item's path. Until
// the path variables of the core land this keeps the path as it is.
std::wstring expandItemPath(const std::wstring& path);

}  // namespace Effect
