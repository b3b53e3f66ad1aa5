/*
 * Builds one shell command that runs a program under callgrind, reads its output line by line and
 * returns the last instruction total found. Toggles and arguments are quoted before they join the
 * command. Collection starts switched off, so only the toggled functions count.
 */
#include "bench/callgrind/Callgrind.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Bench {

namespace {

std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text) {
        if (c == '\'') {
            // A single quote can't stand inside single quotes, so the string is closed, an escaped
            // quote added and the string reopened.
            result += "'\\''";
        } else {
            result += c;
        }
    }
    return result + "'";
}

}  // namespace

double callgrindCount(const std::vector<std::string>& toggles, const std::vector<std::string>& arguments)
{
    std::string line = "env LD_PRELOAD=" + quoted(QV_CALLGRIND_PRELOAD) +
                       " valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no";
    for (const std::string& toggle : toggles) {
        line += " " + quoted("--toggle-collect=" + toggle);
    }
    for (const std::string& argument : arguments) {
        line += " " + quoted(argument);
    }
    // popen reads only standard output, and valgrind reports on standard error.
    line += " 2>&1";
    std::FILE* output = popen(line.c_str(), "r");
    if (output == nullptr) {
        return -1.0;
    }
    double collected = -1.0;
    char text[512];
    while (std::fgets(text, sizeof text, output) != nullptr) {
        if (const char* found = std::strstr(text, "Collected : ")) {
            collected = std::strtod(found + 12, nullptr);
        }
    }
    const int status = pclose(output);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(collected > 0.0)) {
        return -1.0;
    }
    return collected;
}

}  // namespace Bench
