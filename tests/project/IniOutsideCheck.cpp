/*
 * Cross-checks the program's INI reader against a Python script working on the same file. The
 * reader's sections and keys are put back into file order and written as JSON beside the INI file.
 * The script then gets both paths, and its exit status decides the result. QV_SOURCE_DIR must be
 * set, because it locates the script.
 */
#include "IniOutsideCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "FileText.h"
#include "core/IniFile.h"
#include "core/Text.h"

namespace TestSupport {

namespace {

std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    // Taking bytes as unsigned keeps values from 0x80 up out of the control-character branch, so
    // UTF-8 sequences pass through unchanged.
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

}  // namespace

std::string dumpIniReader(const std::filesystem::path& path)
{
    System::IniFile file;
    EXPECT_EQ(file.loadFile(System::utf8ToWide(path.string())), System::IniFile::LoadResult::Read);
    // The reader keeps no section lines: a section is placed by its first key,
    // a section without keys by where its header stands in the bytes.
    const std::string bytes = readText(path);
    // A multimap, so two sections that end up with the same position are both kept.
    std::multimap<std::int64_t, std::string> order;
    for (const auto& [name, keys] : file.getSections()) {
        // Starts above any 32-bit line number, so a real key's line replaces it; a keyless section
        // whose header is not found keeps it and sorts last.
        std::int64_t first = std::int64_t(1) << 40;
        for (const auto& [key, value] : keys) {
            first = std::min<std::int64_t>(first, value.line);
        }
        if (keys.empty()) {
            const std::size_t at = bytes.find("[" + name + "]");
            first = at == std::string::npos ? first : std::int64_t(std::count(bytes.begin(), bytes.begin() + at, '\n'));
        }
        order.emplace(first, name);
    }
    std::string json = "[";
    for (const auto& [line, name] : order) {
        std::multimap<std::int32_t, const std::pair<const std::string, System::IniFile::VALUE>*> keys;
        for (const auto& entry : *file.findSectionMap(name)) {
            keys.emplace(entry.second.line, &entry);
        }
        // A length above 1 means a section already follows the opening bracket, so a comma is due.
        json += json.size() > 1 ? ",[" : "[";
        json += jsonText(name) + ",[";
        bool firstKey = true;
        for (const auto& [keyLine, entry] : keys) {
            json += firstKey ? "[" : ",[";
            json += jsonText(entry->first) + "," + jsonText(entry->second.text) + "]";
            firstKey = false;
        }
        json += "]]";
    }
    return json + "]";
}

void expectIniOutsideCheck(const std::filesystem::path& path)
{
    const std::filesystem::path dump = path.string() + ".json";
    writeText(dump, dumpIniReader(path));
    const std::string command = "/usr/bin/python3 " + std::string(std::getenv("QV_SOURCE_DIR")) + "/tests/tools/ini_check.py '"
                                + path.string() + "' '" + dump.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << path;
}

}  // namespace TestSupport
