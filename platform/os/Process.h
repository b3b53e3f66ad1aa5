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

// While one lives, exit() ends the process at once with status 1, without the destructors of
// static objects and the libraries' exit handlers: a library that calls exit() (the toolkit,
// when its display connection breaks) does so while the workers still run, and those would
// run under them. The first one made registers the handler that does it, so it must be made
// after the objects whose destruction it passes over.
class ImmediateExitScope {
public:
    ImmediateExitScope();
    ~ImmediateExitScope();
    ImmediateExitScope(const ImmediateExitScope&) = delete;
    ImmediateExitScope& operator=(const ImmediateExitScope&) = delete;
};

}  // namespace Platform::Os
