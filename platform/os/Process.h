#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Platform::Os {

// Full path of the running program.
std::filesystem::path executablePath();

// Starts a program that outlives this process; false when it could not be started.
bool startDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// Whether the process can hold `descriptors` more open files and reserve
// `addressBytes` of address space at once, as its start needs: "" when it can,
// else one line naming what it cannot. A soft descriptor limit too low for
// them is raised to the hard one; a failure that is no limit's refuses nothing.
std::string checkStartLimits(int descriptors, std::uint64_t addressBytes);

}  // namespace Platform::Os
