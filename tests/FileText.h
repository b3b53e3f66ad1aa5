#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

// The bytes of a file; empty when it cannot be read.
std::string readText(const std::filesystem::path& path);
// Replaces the file with the bytes.
void writeText(const std::filesystem::path& path, const std::string& text);
// The program's files end their lines in CR LF; tests write their texts with LF.
std::string crlf(const std::string& text);

}  // namespace TestSupport
