#include "core/ScopedFileDelete.h"

#include <cstdio>
#include <utility>

#include "core/Text.h"

namespace System {

ScopedFileDelete::ScopedFileDelete(std::wstring path_) : path(std::move(path_)) {}

ScopedFileDelete::~ScopedFileDelete()
{
    if (!path.empty()) {
        // The result is ignored: there is nothing left to do when it fails.
        std::remove(wideToUtf8(path).c_str());
    }
}

}  // namespace System
