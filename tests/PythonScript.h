#pragma once

#include <string>

namespace TestSupport {

struct ScriptRun {
    int status = -1;  // the script's exit status; -1 when the interpreter could not run it
    std::string output;
    std::string errors;
};

// Runs a reference script (a path; the arguments as on a shell's command line, quotes removed)
// with Debian's python3, in the folder and environment of the moment. The interpreter
// (tests/tools/script_runner.py) stays up for the process's later scripts, so numpy and
// scipy load once a test case, not once a script.
ScriptRun runPythonScript(const std::string& script, const std::string& arguments);

}  // namespace TestSupport
