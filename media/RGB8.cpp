/*
 * Converts a colour to and from six hexadecimal digits in the order red, green, blue, with one
 * parsing template for narrow and wide strings.
 */
#include "media/RGB8.h"

#include <cstdio>
#include <stdexcept>

namespace Media {

namespace {

// Strips only the space character; a text of spaces becomes empty and then fails the length check.
template <typename String>
String trimmedSpaces(const String& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == String::npos) {
        return String();
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// " 1e90ff " gives 30, 144 and 255. The fields are assigned after all three conversions, so a pair
// that makes stoi throw leaves the colour unchanged.
template <typename String>
void readRgb(RGB8& color, const String& text)
{
    const String digits = trimmedSpaces(text);
    if (digits.size() != 6) {
        throw std::runtime_error("RGB argument is invalid.");
    }
    const int r = std::stoi(digits.substr(0, 2), nullptr, 16);
    const int g = std::stoi(digits.substr(2, 2), nullptr, 16);
    const int b = std::stoi(digits.substr(4, 2), nullptr, 16);
    color.r = static_cast<std::uint8_t>(r & 0xFF);
    color.g = static_cast<std::uint8_t>(g & 0xFF);
    color.b = static_cast<std::uint8_t>(b & 0xFF);
}

}  // namespace

void RGB8::fromString(const std::string& text)
{
    readRgb(*this, text);
}

void RGB8::fromString(const std::wstring& text)
{
    readRgb(*this, text);
}

std::string RGB8::toString() const
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", r, g, b);
    return buffer;
}

std::wstring RGB8::toWideString() const
{
    const std::string text = toString();
    return std::wstring(text.begin(), text.end());
}

}  // namespace Media
