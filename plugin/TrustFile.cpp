/*
 * Walks the text once, line by line, and collects the named sections with their first trust value.
 * current is the index of the open section, and sections and hasTrustKey grow together so that one
 * index serves both.
 */
#include "plugin/TrustFile.h"

#include <cstring>
#include <unordered_map>

#include "core/IniFile.h"

namespace Plugin {

std::vector<TrustFileSection> readTrustFile(std::string_view text)
{
    std::vector<TrustFileSection> sections;
    std::unordered_map<std::string, std::size_t> indexOf;
    // A repeated section adds to the first, as in the ini reader; keys are kept first-come.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone;
    std::vector<bool> hasTrustKey;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        std::string_view line = text.substr(pos, newline == std::string_view::npos ? text.npos : newline - pos);
        pos = newline == std::string_view::npos ? text.size() : newline + 1;
        // A line ends at its first zero byte; the rest up to the newline is dropped.
        if (const std::size_t zero = line.find('\0'); zero != std::string_view::npos) {
            line = line.substr(0, zero);
        }
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // As in the ini reader: a carriage return inside makes the header no section.
            if (line.size() == 2 || line.find('\r') != std::string_view::npos) {
                // Keys after such a header belong to no section, rather than to the one before it.
                current = kNone;
                continue;
            }
            const std::string name(line.substr(1, line.size() - 2));
            // The map holds indexes because they stay valid when the vector grows; for a known
            // name try_emplace keeps the old one.
            auto [it, added] = indexOf.try_emplace(name, sections.size());
            if (added) {
                sections.push_back({name, std::nullopt});
                hasTrustKey.push_back(false);
            }
            current = it->second;
            continue;
        }
        const std::size_t equal = line.find('=');
        // Nothing is trimmed, so "trust =1" does not match.
        if (equal == std::string_view::npos || current == kNone || line.substr(0, equal) != "trust"
            || hasTrustKey[current]) {
            continue;
        }
        // Marked before the number is parsed: after trust=x, a later trust=1 in the same section
        // is still ignored and trust stays unset.
        hasTrustKey[current] = true;
        int value = 0;
        if (System::IniFile::readInt(std::string(line.substr(equal + 1)), value)) {
            sections[current].trust = value;
        }
    }
    return sections;
}

}  // namespace Plugin
