#pragma once

#include <cstdint>
#include <string>

namespace System {

// The standard text-to-number conversions as value texts use them: leading
// white space skipped, optional sign, the rest of the text ignored, decimal
// point '.' whatever the user's locale. Failures raise std::invalid_argument
// ("invalid stoi argument", "invalid stod argument") and std::out_of_range
// ("stoi argument out of range", "stod argument out of range").
std::int32_t stoi(const std::string& text);
double stod(const std::string& text);

}  // namespace System
