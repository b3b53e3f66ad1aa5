/*
 * Prints a double in fixed notation, then strips the zeros that carry no value.
 */
#include "core/FormatDouble.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace System {

namespace {

// "%f" as the C locale prints it; to_chars ignores LC_NUMERIC.
std::string printFixed(double value)
{
    if (std::isnan(value)) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    if (std::isinf(value)) {
        return value < 0.0 ? "-inf" : "inf";
    }
    // The largest finite double has 309 integer digits; sign, point and six decimals make 317
    // characters.
    char buffer[400];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        return "0";
    }
    return std::string(buffer, result.ptr);
}

}  // namespace

std::wstring formatDouble(double value)
{
    std::string text = printFixed(value);
    // Text without a point ("inf", or the fallback "0") must keep its characters; 100.000000
    // shrinks to "100." and then "100".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') {
            text.pop_back();
        }
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
    }
    return std::wstring(text.begin(), text.end());
}

}  // namespace System
