#pragma once

#include <string>

namespace System {

// Deletes a partly written file when its writer leaves early; the writer clears
// `path` once the file is complete.
class ScopedFileDelete {
public:
    explicit ScopedFileDelete(std::wstring path);
    ~ScopedFileDelete();
    ScopedFileDelete(const ScopedFileDelete&) = delete;
    ScopedFileDelete& operator=(const ScopedFileDelete&) = delete;

    std::wstring path;
};

}  // namespace System
