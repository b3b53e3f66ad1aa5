#pragma once

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace System {

// Conversions never fail: ill-formed input becomes U+FFFD, characters the
// target cannot hold its default character; refused or empty input gives "".
// Each replaces the previous content of `out`; input ends at its first zero.
void utf8ToWide(std::wstring& out, const char* text);
void utf8StringToWide(std::wstring& out, const std::string& text);
void wideToUtf8(std::string& out, const wchar_t* text);
// "ANSI" is the C locale's multibyte encoding (UTF-8 on our machines).
void toWideAnsi(std::wstring& out, const char* text);
void toNarrowAnsi(std::string& out, const wchar_t* text);

// Value-returning forms of the same conversions.
std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);
std::wstring toWideAnsi(const std::string& text);
std::string toNarrowAnsi(const std::wstring& text);

// Decoder of older Japanese files (code page 932): 0x5C stays a backslash,
// ill-formed bytes give U+FFFD. Zero bytes are characters like any other.
void cp932ToWide(std::wstring& out, const char* bytes, std::size_t size);
std::wstring cp932ToWide(std::string_view bytes);

// Bounded formatting into at most 1023 characters, cut when longer. Wide
// formats take "%s" and "%c" for wide arguments, as the program's format
// strings are written; "%p" prints 16 upper-case hexadecimal digits in both.
std::string vformatNarrow(const char* format, va_list args);
std::wstring vformatWide(const wchar_t* format, va_list args);
std::wstring formatString(const wchar_t* format, ...);
// Cuts a narrow text to at most `limit` bytes without leaving half a UTF-8 character.
void cutText(std::string& text, std::size_t limit);

// True for a character no name of a file, key or member may hold: the C0 and C1
// controls, DEL, the Unicode line and paragraph separators, and the marks and
// embeddings that turn the order text is shown in, by which "a<U+202E>txt.vnf2"
// reads as "a2fnv.txt".
bool isControlCharacter(wchar_t c);
// The text with each control character written as \r, \n, \t, \0 or its code
// (\x1b, \u2028), so that a name from outside keeps its log line one line.
std::string escapeControls(std::string_view text);
std::wstring escapeControls(std::wstring_view text);

// Replaces every occurrence left to right; inserted text is never searched again.
void replaceAll(std::wstring& text, const std::wstring& find, const std::wstring& replacement);

// Fills "{name}" placeholders from the callback in one pass over the text: a
// value put in is never scanned, so a name shown in it stays as written.
using PlaceholderCallback = std::function<std::wstring(const std::wstring& name)>;
void expandPlaceholders(std::wstring& text, const PlaceholderCallback& callback);

bool startsWith(const char* text, const char* prefix);

// Removes U+0020 at both ends only; a text of spaces only becomes "".
void trimSpaces(std::wstring& text);

// Field readers of the script header: a field ends at the delimiter or any
// byte below 0x20. Each returns the position after the field, past the
// delimiter when it ended there.
const char* readTrimmedField(std::string& out, const char* text, char delimiter);
const char* readField(std::string& out, const char* text, char delimiter);
const char* skipField(const char* text, char delimiter);

// "%f", then exactly `decimals` digits after the point (cut, or padded with "0").
std::wstring formatFixed(double value, int decimals);
// "[-]hh:mm:ss" and "[-]hh:mm:ss.cc", truncated, at most 15 characters.
std::wstring formatTime(double seconds);
std::wstring formatTimeCentiseconds(double seconds);

// n delimiters give n + 1 parts, empty ones included.
std::vector<std::string> split(const std::string& text, char delimiter);
std::vector<std::wstring> splitW(const std::wstring& text, wchar_t delimiter);
std::vector<std::string> splitComma(const std::string& text);
// The same, cut at any of the delimiters.
std::vector<std::string> splitAny(const std::string& text, const char* delimiters);

// The initial text, then the separator and each string of the range.
template <class Iterator>
std::wstring joinW(Iterator first, Iterator last, std::wstring initial, wchar_t separator)
{
    for (; first != last; ++first) {
        initial.push_back(separator);
        initial += *first;
    }
    return initial;
}

// "1.500" gives "1.5", "2.000" gives "2"; a text without "." stays.
void trimDecimalZeros(std::string& text);

// -1, 0 or 1 in the system locale's natural order: case, symbols, kana type
// and width ignored, digits compared as numbers. A failed comparison is 0.
int compareStringNatural(const std::wstring& a, const std::wstring& b);

}  // namespace System
