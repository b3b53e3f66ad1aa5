#pragma once

#include <cstdio>
#include <string>

namespace TestSupport {

// What a reference script under tests/effect/ printed when run with python3 and the arguments;
// empty when it failed.
inline std::string pythonOutput(const std::string& source, const std::string& script, const std::string& arguments)
{
    // Debian's interpreter, which has the modules install-deps.sh brings.
    const std::string command = "/usr/bin/python3 " + source + "/tests/effect/" + script + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        output += buffer;
    }
    return pclose(pipe) == 0 ? output : std::string();
}

}  // namespace TestSupport
