// Instruction counts of a child program under callgrind.
#pragma once

#include <string>
#include <vector>

namespace Bench {

// Instructions callgrind counts inside the functions matching `toggles` while `arguments` run
// (arguments[0] the program). -1 when valgrind cannot run, the child fails or nothing is
// counted: a count of zero means the measured code never ran, never that it is free.
double callgrindCount(const std::vector<std::string>& toggles, const std::vector<std::string>& arguments);

}  // namespace Bench
