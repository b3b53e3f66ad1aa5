/*
 * Reads numbers from text through the C library and turns its error signals, an unmoved end
 * pointer and errno, into exceptions. The floating-point readers pass one shared "C" locale
 * object, so the process locale does not affect the decimal point. stodDecimal first finds the
 * extent of a plain decimal and gives that slice to stod, while stof tries std::from_chars and
 * falls back to strtof_l when the fast result cannot stand.
 */
#include "core/StandardConversion.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <stdexcept>

namespace System {

namespace {

// Built once; strtod_l with it reads '.' under any LC_NUMERIC.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::int32_t stoi(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol leaves errno alone on success, so an ERANGE left by an earlier call would otherwise
    // look like an overflow here.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin) {
        throw std::invalid_argument("invalid stoi argument");
    }
    // Where long has 64 bits, 2147483648 is read without ERANGE and the comparison with INT32_MAX
    // is what rejects it.
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        throw std::out_of_range("stoi argument out of range");
    }
    return static_cast<std::int32_t>(value);
}

double stod(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(begin, &end, cLocale());
    if (end == begin) {
        throw std::invalid_argument("invalid stod argument");
    }
    if (errno == ERANGE) {
        throw std::out_of_range("stod argument out of range");
    }
    return value;
}

double stodDecimal(const std::string& text, std::size_t* end)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    const std::size_t begin = i;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t count = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        // Digits on both sides of the point count together: "5." and ".5" pass, a lone "." does
        // not.
        count += digits();
    }
    if (count == 0) {
        throw std::invalid_argument("invalid stod argument");
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const std::size_t mark = i;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            // An exponent needs a digit; for "2e+" the scan returns to the "e", so the number is
            // "2" and ends at index 1.
            i = mark;
        }
    }
    // Set before the conversion, so the caller has the position even when stod throws
    // out_of_range; it counts from the start of the text, skipped spaces included.
    if (end != nullptr) {
        *end = i;
    }
    return System::stod(text.substr(begin, i - begin));
}

}  // namespace System

namespace System {

float stof(std::string_view text)
{
    // Plain decimals take the exact fast reader; anything it reads otherwise
    // than strtof (signs, spaces, hexadecimal, subnormals) goes the slow way.
    const char* begin = text.data();
    const char* end = begin + text.size();
    const std::size_t digit = !text.empty() && text[0] == '-' ? 1 : 0;
    // from_chars would stop after the "0" of "0x10", where strtof reads 16.
    const bool hex = text.size() > digit + 1 && text[digit] == '0' && (text[digit + 1] == 'x' || text[digit + 1] == 'X');
    if (!text.empty() && !hex && (text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9'))) {
        float value = 0.0f;
        const auto result = std::from_chars(begin, end, value);
        if (result.ec == std::errc() && std::fpclassify(value) != FP_SUBNORMAL) {
            return value;
        }
    }
    const std::string copy(text);
    char* stop = nullptr;
    errno = 0;
    const float value = strtof_l(copy.c_str(), &stop, cLocale());
    if (stop == copy.c_str()) {
        throw std::invalid_argument("invalid stof argument");
    }
    if (errno == ERANGE) {
        throw std::out_of_range("stof argument out of range");
    }
    return value;
}

}  // namespace System
