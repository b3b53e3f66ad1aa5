#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

// The program's reader's view of a file for tests/tools/ini_check.py: sections
// in file order, keys in line order, as a JSON list.
std::string dumpIniReader(const std::filesystem::path& path);
// Python's configparser must read what the program's reader reads.
void expectIniOutsideCheck(const std::filesystem::path& path);

}  // namespace TestSupport
