/*
 * Finds the numbered files that belong together with a first file and maps a time to one of them.
 * scan splits the name around its last number, lists the folder and stores each number with its
 * digits as written; numberAt turns seconds into a number and fileAt turns that into a path. Both
 * rely on the state left by the latest scan.
 */
#include "effect/object/ImageSequence.h"

#include "core/File.h"
#include "core/FileName.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <regex>
#include <stdexcept>

namespace Effect {

namespace {

const std::wregex& numberedName()
{
    // The lazy prefix leaves the whole last run of digits to the number: "img2_0015.png" splits
    // into "img2_", "0015" and ".png". A greedy prefix would leave only the "5".
    static const std::wregex pattern(L"^(.*?)([0-9]+)(\\.[^.]+)$");
    return pattern;
}

std::wstring folderPart(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L'/');
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

}  // namespace

bool ImageSequence::scan(const std::wstring& path)
{
    discard();
    scanned = true;
    std::wsmatch match;
    if (!std::regex_match(path, match, numberedName())) {
        return false;
    }
    try {
        prefix = match[1].str();
        suffix = match[3].str();
        firstIndex = lastIndex = std::stoi(match[2].str());
        const std::wstring folder = folderPart(prefix);
        const std::wstring namePrefix = prefix.substr(folder.size());
        for (const auto& entry : System::File::findFiles(System::FileName::expandedPath(prefix + L"*" + suffix))) {
            const std::wstring name = entry.path.substr(folderPart(entry.path).size());
            std::wsmatch found;
            // Only names that rebuild from the prefix, the digits and the suffix are files of the sequence.
            if (!std::regex_match(name, found, numberedName()) || found[1].str() != namePrefix
                || found[3].str() != suffix) {
                continue;
            }
            const std::int32_t number = std::stoi(found[2].str());
            // The chosen file is the start of the sequence, so lower numbers are left out.
            if (number < firstIndex) {
                continue;
            }
            lastIndex = std::max(lastIndex, number);
            // If two names spell the same number, as "1" and "01" do, emplace keeps the one found
            // first.
            digits.emplace(number, found[2].str());
        }
    } catch (const std::logic_error&) {
        // A number past 32 bits: no sequence.
        digits.clear();
    }
    return !digits.empty();
}

void ImageSequence::discard()
{
    prefix.clear();
    suffix.clear();
    firstIndex = lastIndex = 0;
    digits.clear();
    scanned = false;
}

bool ImageSequence::startsWith(const std::wstring& path) const
{
    const auto first = digits.find(firstIndex);
    return first != digits.end() && prefix + first->second + suffix == path;
}

std::wstring ImageSequence::fileAt(std::int32_t number, const std::wstring& path) const
{
    // With numbers 1, 2 and 5 present, 4 finds 5 as the next above and steps back to 2. A number
    // below the first, or an empty map, falls back to the path.
    auto above = digits.upper_bound(std::min(number, lastIndex));
    if (above == digits.begin()) {
        return path;
    }
    const auto& shown = *std::prev(above);
    return prefix + shown.second + suffix;
}

std::int32_t ImageSequence::numberAt(double seconds, double sceneFrameRate) const
{
    // The small bias keeps a time computed as frames / rate on its own frame.
    const double frames = std::trunc(sceneFrameRate * seconds + 1e-9);
    // The limit is applied in double, before the cast, so that a very late time cannot overflow 32
    // bits.
    return static_cast<std::int32_t>(std::min<double>(firstIndex + frames, lastIndex));
}

}  // namespace Effect
