#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace System {

// The standard text-to-number conversions as value texts use them: leading
// white space skipped, optional sign, the rest of the text ignored, decimal
// point '.' whatever the user's locale. Failures raise std::invalid_argument
// ("invalid stoi argument", "invalid stod argument") and std::out_of_range
// ("stoi argument out of range", "stod argument out of range").
std::int32_t stoi(const std::string& text);
double stod(const std::string& text);
// As stod, but only the decimal form is a number: "inf", "nan" and "0x10" read
// no number, or only the "0" of it; `end`, when given, is where the number ends.
double stodDecimal(const std::string& text, std::size_t* end = nullptr);
// The same for float ("invalid stof argument", "stof argument out of range"),
// over a text that need not end with a zero.
float stof(std::string_view text);

}  // namespace System
