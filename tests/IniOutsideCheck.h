#pragma once

// Checks a file the program wrote with tests/tools/ini_check.py: Python's
// configparser must read the sections, keys and values that the program's own
// reader reads, in the same order, from UTF-8 lines ending in CR LF.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/IniFile.h"
#include "core/Text.h"

namespace TestSupport {

inline std::string iniJsonText(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", unsigned(c));
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// The program's reader's view: sections in the order of their headers in the
// file (so that sections without keys keep their place), keys in line order.
inline std::string dumpIniReader(const std::filesystem::path& path)
{
    System::IniFile file;
    EXPECT_EQ(file.loadFile(System::utf8ToWide(path.string())), System::IniFile::LoadResult::Read) << path;
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto headerAt = [&bytes](const std::string& name) -> std::int64_t {
        const std::string header = "[" + name + "]\r\n";
        if (bytes.compare(0, header.size(), header) == 0) {
            return 0;
        }
        const auto found = bytes.find("\n" + header);
        return found == std::string::npos ? std::int64_t(bytes.size()) : std::int64_t(found) + 1;
    };
    std::multimap<std::int64_t, std::string> sections;
    for (const auto& [name, keys] : file.getSections()) {
        std::multimap<std::int32_t, std::string> ordered;
        for (const auto& [key, value] : keys) {
            ordered.emplace(value.line, "[" + iniJsonText(key) + "," + iniJsonText(value.text) + "]");
        }
        std::string json = "[" + iniJsonText(name) + ",[";
        for (auto it = ordered.begin(); it != ordered.end(); ++it) {
            json += (it == ordered.begin() ? "" : ",") + it->second;
        }
        sections.emplace(headerAt(name), json + "]]");
    }
    std::string json = "[";
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        json += (it == sections.begin() ? "" : ",") + it->second;
    }
    return json + "]";
}

inline void expectIniOutsideCheck(const std::filesystem::path& path)
{
    const std::filesystem::path dump = path.string() + ".json";
    std::ofstream(dump, std::ios::binary) << dumpIniReader(path);
    const std::string command = "python3 " + std::string(std::getenv("QV_SOURCE_DIR")) + "/tests/tools/ini_check.py '"
                                + path.string() + "' '" + dump.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << path;
}

}  // namespace TestSupport
