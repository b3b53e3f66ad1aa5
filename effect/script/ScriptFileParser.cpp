/*
 * Reads a script file into named UTF-8 scripts and builds the name that messages show for one.
 * loadScriptFile reads the whole file, converts older text and either hands it to splitScripts or
 * keeps it as one entry. shownName undoes the name joining that splitScripts does, so the two must
 * change together.
 */
#include "effect/script/ScriptFileParser.h"

#include <exception>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/Text.h"

namespace Effect {

namespace {

std::size_t lineEnd(const std::string& text, std::size_t position)
{
    const std::size_t end = text.find_first_of("\r\n", position);
    return end == std::string::npos ? text.size() : end;
}

std::size_t nextLine(const std::string& text, std::size_t end)
{
    if (end >= text.size()) {
        return text.size();
    }
    // CRLF is one line end: in "a\r\nb" the break at 1 leads to 3, not 2.
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
        return end + 2;
    }
    return end + 1;
}

}  // namespace

void ScriptFileParser::splitScripts(const std::string& text, const std::wstring& baseName,
                                    std::vector<ScriptEntry>& entries)
{
    // Start lines: positions of lines whose first byte is "@".
    std::vector<std::size_t> starts;
    for (std::size_t position = 0; position < text.size();) {
        if (text[position] == '@') {
            starts.push_back(position);
        }
        position = nextLine(text, lineEnd(text, position));
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = lineEnd(text, starts[i]);
        std::wstring name = System::utf8ToWide(text.substr(starts[i] + 1, end - starts[i] - 1));
        System::trimSpaces(name);
        const std::size_t bodyStart = nextLine(text, end);
        // A body runs up to the next start line, so text before the first "@" line belongs to no
        // script.
        const std::size_t bodyEnd = i + 1 < starts.size() ? starts[i + 1] : text.size();
        // A start line without a name drops its body too.
        if (name.empty()) {
            continue;
        }
        // "@Blur" in a file with base name "@pack" becomes "Blur@pack".
        entries.emplace_back(name + baseName, text.substr(bodyStart, bodyEnd - bodyStart));
    }
}

std::vector<ScriptEntry> ScriptFileParser::loadScriptFile(const std::wstring& path, bool ansi, bool combined)
{
    std::vector<ScriptEntry> entries;
    try {
        const std::wstring baseName = combined ? std::wstring() : System::FileName::getBaseName(path);

        System::File file;
        file.open(System::FileName::expandedPath(path), System::File::READ);
        const auto size = static_cast<std::uint32_t>(file.getSize());
        std::string text(size, '\0');
        file.readBlock(text.data(), size);

        // Must come before the split, which decodes names as UTF-8.
        if (ansi) {
            text = System::wideToUtf8(System::cp932ToWide(text));
        }
        if (combined || (!baseName.empty() && baseName[0] == L'@')) {
            splitScripts(text, baseName, entries);
        } else {
            entries.emplace_back(baseName, std::move(text));
        }
    } catch (const std::exception& e) {
        System::Log::warn("Effect::ScriptFileParser::loadScriptFile", "script file load faild.\n%s", e.what());
    }
    return entries;
}

std::wstring ScriptFileParser::shownName(const std::wstring& path, const std::wstring& entry)
{
    if (path.empty()) {
        return entry;
    }
    const std::size_t separator = path.find_last_of(L"/\\");
    std::wstring shown = separator == std::wstring::npos ? path : path.substr(separator + 1);
    const std::wstring base = System::FileName::getBaseName(path);
    if (entry != base) {
        // Entry "Blur@pack" with base "@pack" ends in the base and is longer, so the base is cut
        // off and "Blur" is shown. Any other differing name, as from a combined file, is shown
        // whole.
        const bool pack = !base.empty() && base[0] == L'@' && entry.size() > base.size()
                          && entry.compare(entry.size() - base.size(), base.size(), base) == 0;
        shown += L" @" + (pack ? entry.substr(0, entry.size() - base.size()) : entry);
    }
    return shown;
}

}  // namespace Effect
