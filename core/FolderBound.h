#pragma once

#include <string>

namespace System {

// Whether the path, its folders resolved through every link that exists (the last
// part itself is not followed), lies below the folder, resolved the same way.
// Writers and removers that take names from outside files ask it first.
bool isInsideFolder(const std::wstring& path, const std::wstring& folder);

}  // namespace System
