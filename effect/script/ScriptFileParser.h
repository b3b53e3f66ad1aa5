#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Effect {

// One script of a script file: its name and its text (UTF-8).
using ScriptEntry = std::pair<std::wstring, std::string>;

// Splits script files into named scripts.
class ScriptFileParser {
public:
    // The scripts of one file in file order. A combined file, or a file whose base
    // name begins with "@", holds several scripts, each started by a line whose first
    // byte is "@". ansi: the file is older CP932 text. Never raises: a failure is
    // logged and the entries read so far are returned.
    static std::vector<ScriptEntry> loadScriptFile(const std::wstring& path, bool ansi, bool combined);

    // The split of a multi-script text; each name gets the base name appended.
    static void splitScripts(const std::string& text, const std::wstring& baseName,
                             std::vector<ScriptEntry>& entries);

    // The name messages give a script by: its file's name ("Blur.anm2"), followed by " @" and
    // the script's own name when the file holds several ("@pack.anm2 @Blur"); the script's name
    // alone when it came from no file.
    static std::wstring shownName(const std::wstring& path, const std::wstring& entry);
};

}  // namespace Effect
