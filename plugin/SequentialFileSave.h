#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Plugin {

// The numbered-file writer "連番ファイル出力": every frame of the range as its own PNG or JPEG.
class SequentialFileSave {
public:
    // File i of a sequence: base + i zero-padded to the digits + "." + extension.
    struct Names {
        // 1 PNG, 2 JPEG.
        int kind = 0;
        std::wstring base;
        // As typed, so shot.PNG gives shot0.PNG.
        std::wstring extension;
        int digits = 1;

        std::wstring pathOf(std::int32_t index) const;
    };

    // The names of a sequence of `frameCount` files from the chosen path (path variables
    // expanded); none for an extension other than "png" or "jpg" in any case.
    static std::optional<Names> makeNames(const std::wstring& chosenPath, std::int32_t frameCount);
    // The first file of the sequence that exists, or -1.
    static std::int32_t findFirstExisting(const Names& names, std::int32_t frameCount);
};

}  // namespace Plugin
