#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Media {

// 8-bit colour, written as six hexadecimal digits in the program's files.
struct RGB8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    // Six digits, spaces around them ignored; raises "RGB argument is invalid." and keeps the colour otherwise.
    void fromString(const std::string& text);
    void fromString(const std::wstring& text);
    // Six lower-case digits.
    std::string toString() const;
    std::wstring toWideString() const;
};

// Channels written as hexadecimal digit pairs, spaces around them ignored: three pairs, or four where
// alpha is allowed. Raises "RGB argument is invalid." on any other length; a pair is read as std::stoi reads it.
std::vector<int> readHexChannels(const std::string& text, bool alphaAllowed);
std::vector<int> readHexChannels(const std::wstring& text, bool alphaAllowed);

}  // namespace Media
