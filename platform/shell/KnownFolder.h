#pragma once

#include <filesystem>

namespace Platform::Shell {

// The user's writable data folder ($XDG_DATA_HOME, by default ~/.local/share);
// empty when the system names none.
std::filesystem::path genericDataFolder();

}  // namespace Platform::Shell
