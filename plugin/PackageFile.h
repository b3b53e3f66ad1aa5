#pragma once

#include <cstdint>
#include <string>

namespace Plugin {

// One file of a package as the install and uninstall questions list it.
struct PackageFile {
    static constexpr std::int32_t kPlain = 0;
    static constexpr std::int32_t kOverwrite = 1;
    static constexpr std::int32_t kDelete = 2;

    // Relative to the data folder.
    std::wstring path;
    std::int32_t state = kPlain;
    // Another installed package lists the file too.
    bool conflict = false;
    // Bytes the package brings; -1 for a file it removes.
    std::int64_t size = -1;
};

}  // namespace Plugin
