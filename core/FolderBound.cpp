/*
 * Decides whether a path lies strictly below a folder by resolving both and comparing them part by
 * part; what cannot be resolved counts as outside.
 */
#include "core/FolderBound.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/os/PosixFile.h"

namespace System {

bool isInsideFolder(const std::wstring& path, const std::wstring& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::canonical(Platform::Os::toFileSystemPath(folder), error);
    if (error) {
        return false;
    }
    const fs::path file = Platform::Os::toFileSystemPath(path);
    const fs::path parent = fs::weakly_canonical(file.parent_path(), error);
    if (error || file.filename().empty() || file.filename() == ".." || file.filename() == ".") {
        return false;
    }
    const fs::path resolved = parent / file.filename();
    // Whole parts are compared, so /a/bc is not inside /a/b, and the folder itself fails the
    // second test.
    const auto [end, at] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return end == root.end() && at != resolved.end();
}

}  // namespace System
