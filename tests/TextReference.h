#pragma once

// The independent reading of text layout (tests/tools/text_reference.py), run as a tool.

#include <string>
#include <vector>

namespace TextReference {

// The text as one shell word.
std::string quoted(const std::string& text);

// The tool's output lines for the arguments (already quoted).
std::vector<std::string> run(const std::string& arguments);
// The same for another Python tool of the tree (a path below the source folder).
std::vector<std::string> runScript(const std::string& script, const std::string& arguments);

// The numbers after the line's first word.
std::vector<float> numbers(const std::string& line);

}  // namespace TextReference
