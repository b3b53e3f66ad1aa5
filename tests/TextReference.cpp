/*
 * Runs Python tools through a shell pipe and returns their output as lines, which numbers() can
 * turn into values. The shell gets the arguments as they stand, so callers pass free text through
 * quoted() first.
 */
#include "TextReference.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace TextReference {

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        // A single quote cannot stand inside single quotes, so it closes them, adds an escaped one
        // and reopens: it's becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::vector<std::string> run(const std::string& arguments)
{
    return runScript("tests/tools/text_reference.py", arguments);
}

std::vector<std::string> runScript(const std::string& script, const std::string& arguments)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    const std::string command = "/usr/bin/python3 " + std::string(source ? source : ".") + "/" + script + " " + arguments;
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return lines;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

std::vector<float> numbers(const std::string& line)
{
    std::istringstream in(line);
    std::string head;
    in >> head;
    std::vector<float> values;
    float v = 0.0f;
    // Ends at the first word that is no number: "x 1 2.5 end" gives 1 and 2.5.
    while (in >> v) {
        values.push_back(v);
    }
    return values;
}

}  // namespace TextReference
