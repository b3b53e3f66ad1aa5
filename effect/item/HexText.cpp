/*
 * Turns hexadecimal text into UTF-16 units and those into wide characters. readHexUnit() joins two
 * byte pairs read by readHexPair(), and utf16UnitsToWide() then merges surrogates once the caller
 * has collected all units.
 */
#include "effect/item/HexText.h"

#include <stdexcept>

namespace Effect {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::int32_t readHexPair(const std::string& text, std::size_t position)
{
    // A position at the end of the text gives an empty pair and so invalid_argument; one beyond
    // the end makes substr() throw out_of_range.
    const std::string pair = text.substr(position, 2);
    std::size_t i = 0;
    while (i < pair.size() && (pair[i] == ' ' || pair[i] == '\t' || pair[i] == '\n' || pair[i] == '\r'
                               || pair[i] == '\v' || pair[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < pair.size() && (pair[i] == '+' || pair[i] == '-')) {
        negative = pair[i] == '-';
        ++i;
    }
    if (i >= pair.size() || hexDigit(pair[i]) < 0) {
        throw std::invalid_argument("invalid stoi argument");
    }
    std::int32_t value = 0;
    // Stops at the first other character, so "4g" reads as 4.
    for (; i < pair.size() && hexDigit(pair[i]) >= 0; ++i) {
        value = value * 16 + hexDigit(pair[i]);
    }
    return negative ? -value : value;
}

char16_t readHexUnit(const std::string& text, std::size_t position)
{
    const std::int32_t low = readHexPair(text, position);
    const std::int32_t high = readHexPair(text, position + 2);
    // "4100" gives 0x41 and 0x00, hence U+0041. The masks matter for signed pairs: "-1" is read as
    // -1 and becomes 0xff.
    return static_cast<char16_t>((low & 0xff) | ((high & 0xff) << 8));
}

std::wstring utf16UnitsToWide(const std::u16string& units)
{
    std::wstring result;
    result.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < units.size() && units[i + 1] >= 0xdc00
            && units[i + 1] <= 0xdfff) {
            // Each half adds ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. One
            // wchar_t has to hold the result.
            const auto code = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xd800) << 10)
                              + (static_cast<std::uint32_t>(units[i + 1]) - 0xdc00);
            result += static_cast<wchar_t>(code);
            ++i;
        } else if (unit >= 0xd800 && unit <= 0xdfff) {
            result += L'\xfffd';
        } else {
            result += static_cast<wchar_t>(unit);
        }
    }
    return result;
}

}  // namespace Effect
