#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Effect {

// The numbered files of an image sequence, found from its first file: the
// name before and after the number, the numbers present and their digits as
// written in each name.
class ImageSequence {
public:
    // Lists the folder of the path; false when the path carries no number or no
    // numbered file was found.
    bool scan(const std::wstring& path);
    void discard();
    // Whether the path is still the sequence's first file (undo may have replaced it).
    bool startsWith(const std::wstring& path) const;
    // The file shown at a number: the nearest present number at or below it,
    // limited to the last; the path itself when there is none.
    std::wstring fileAt(std::int32_t number, const std::wstring& path) const;
    // The number shown at a source time: one file per scene frame, limited to the last.
    std::int32_t numberAt(double seconds, double sceneFrameRate) const;

    std::wstring prefix;
    // The extension with its dot.
    std::wstring suffix;
    std::int32_t firstIndex = 0;
    std::int32_t lastIndex = 0;
    std::map<std::int32_t, std::wstring> digits;
    bool scanned = false;
};

}  // namespace Effect
