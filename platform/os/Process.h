#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Platform::Os {

// Full path of the running program.
std::filesystem::path executablePath();

// Starts a program that outlives this process; false when it could not be started.
bool startDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace Platform::Os
