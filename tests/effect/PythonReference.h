#pragma once

#include <cstdio>
#include <string>

#include "tests/PythonScript.h"

namespace TestSupport {

// What a reference script under tests/effect/ printed when run with python3 and the arguments;
// empty when it failed.
inline std::string pythonOutput(const std::string& source, const std::string& script, const std::string& arguments)
{
    const ScriptRun run = runPythonScript(source + "/tests/effect/" + script, arguments);
    std::fputs(run.errors.c_str(), stderr);
    return run.status == 0 ? run.output : std::string();
}

}  // namespace TestSupport
