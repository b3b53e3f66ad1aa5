#pragma once

#include <cstdint>
#include <string>

namespace Effect {

// Value of one hexadecimal digit of either case, or -1.
int hexDigit(char c);

// The older export's hexadecimal text: each UTF-16 unit as four characters,
// low byte first. A pair is read as the standard base-16 conversion reads it
// and raises std::invalid_argument ("invalid stoi argument") without a
// leading digit.
std::int32_t readHexPair(const std::string& text, std::size_t position);
char16_t readHexUnit(const std::string& text, std::size_t position);
// A surrogate pair becomes one character, a lone surrogate U+FFFD; zero units stay.
std::wstring utf16UnitsToWide(const std::u16string& units);

}  // namespace Effect
