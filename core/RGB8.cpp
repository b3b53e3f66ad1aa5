/*
 * Converts colours between hexadecimal text and channel values. The narrow and wide overloads run
 * through the same templates, which trim spaces, check the length and then parse digit pairs. RGB8
 * assigns its channels only after the whole text has parsed, so an exception leaves the colour
 * untouched.
 */
#include "core/RGB8.h"

#include <cstdio>
#include <stdexcept>

namespace Media {

namespace {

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

template <typename String>
std::vector<int> readChannels(const String& text, bool alphaAllowed)
{
    const String digits = trimmedSpaces(text);
    // Six digits pass in either mode, so a caller that allows alpha must check whether it got
    // three or four entries.
    if (digits.size() != 6 && (!alphaAllowed || digits.size() != 8)) {
        throw std::runtime_error("RGB argument is invalid.");
    }
    std::vector<int> channels;
    for (std::size_t position = 0; position < digits.size(); position += 2) {
        // "ff8000" gives 255, 128, 0. A pair that does not start as a number makes std::stoi throw
        // std::invalid_argument.
        channels.push_back(std::stoi(digits.substr(position, 2), nullptr, 16));
    }
    return channels;
}

template <typename String>
void readRgb(RGB8& color, const String& text)
{
    const std::vector<int> channels = readChannels(text, false);
    color.r = static_cast<std::uint8_t>(channels[0] & 0xFF);
    color.g = static_cast<std::uint8_t>(channels[1] & 0xFF);
    color.b = static_cast<std::uint8_t>(channels[2] & 0xFF);
}

}  // namespace

std::vector<int> readHexChannels(const std::string& text, bool alphaAllowed)
{
    return readChannels(text, alphaAllowed);
}

std::vector<int> readHexChannels(const std::wstring& text, bool alphaAllowed)
{
    return readChannels(text, alphaAllowed);
}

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
    // Six digits and the terminating null take seven of these bytes.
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
