/*
 * Converts text between encodings, formats it into bounded buffers, and cuts, escapes, splits and
 * trims it. The value-returning UTF-8 and ANSI conversions go through the pointer forms with
 * c_str(), so what follows an embedded zero is dropped; the code page 932 forms take a size and
 * keep it. Both vformat functions pass the format through rewriteFormat before the C library sees
 * it. The ANSI conversions depend on the process's current LC_CTYPE locale.
 */
#include "core/Text.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "platform/os/Cp932.h"
#include "platform/os/Utf8.h"
#include "platform/text/NaturalOrder.h"

namespace System {

namespace {

constexpr std::size_t kFormatBuffer = 1024;

// Rewrites a format for the C library: "%p" prints 16 upper-case hexadecimal
// digits (glibc would print "0x" and lower case), and in wide formats "%s" and
// "%c" name wide arguments, which the C library calls "%ls" and "%lc".
template <class Char>
std::basic_string<Char> rewriteFormat(const Char* format, bool widen)
{
    static constexpr char kPointer[] = "%016" PRIXPTR;
    std::basic_string<Char> out;
    for (const Char* p = format; *p != 0; ++p) {
        out.push_back(*p);
        if (*p != '%') {
            continue;
        }
        // Index in out of the "%" just copied, so that a "%p" conversion can be taken out again as
        // a whole.
        const std::size_t start = out.size() - 1;
        ++p;
        // Copied as a pair, so the second "%" of "%%s" does not start a conversion and the "s"
        // stays plain text.
        if (*p == '%') {
            out.push_back(*p);
            continue;
        }
        // flags, width, precision and length stay as written
        while (*p != 0 && std::strchr("-+ #0123456789.*hlLqjzt", static_cast<char>(*p)) != nullptr) {
            out.push_back(*p++);
        }
        // The format ended inside a conversion; going on would let the loop's ++p step past the
        // terminating zero.
        if (*p == 0) {
            break;
        }
        // Flags and width already copied go too: "%-20p" also becomes the fixed 16-digit form.
        if (*p == 'p') {
            out.resize(start);
            out.append(kPointer, kPointer + sizeof kPointer - 1);
            continue;
        }
        // The last copied character shows whether a length was given: "%-10s" becomes "%-10ls",
        // while "%ls" and "%hs" stay as they are.
        if (widen && (*p == 's' || *p == 'c') && out.back() != 'l' && out.back() != 'h') {
            out.push_back('l');
        }
        out.push_back(*p);
    }
    return out;
}

}  // namespace

void utf8ToWide(std::wstring& out, const char* text)
{
    // A std::string_view cannot be built from a null pointer, so null is answered first.
    out = text == nullptr ? std::wstring() : Platform::Os::decodeUtf8(std::string_view(text));
}

void utf8StringToWide(std::wstring& out, const std::string& text)
{
    utf8ToWide(out, text.c_str());
}

void wideToUtf8(std::string& out, const wchar_t* text)
{
    out = text == nullptr ? std::string() : Platform::Os::encodeUtf8(std::wstring_view(text));
}

void toWideAnsi(std::wstring& out, const char* text)
{
    // Cleared before text is read, so text must not point into out.
    out.clear();
    if (text == nullptr) {
        return;
    }
    std::mbstate_t state{};
    const char* p = text;
    const char* end = text + std::char_traits<char>::length(text);
    while (p < end) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, p, static_cast<std::size_t>(end - p), &state);
        // An invalid sequence and one cut off by the end are treated alike: one U+FFFD, one byte
        // forward, and a fresh state, since the old one is unusable after an error. In a UTF-8
        // locale a text ending in E3 81 gives two U+FFFD, one per byte.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
            out.push_back(L'\xFFFD');
            ++p;
            state = {};
            continue;
        }
        out.push_back(c);
        p += n == 0 ? 1 : n;
    }
}

void toNarrowAnsi(std::string& out, const wchar_t* text)
{
    out.clear();
    if (text == nullptr) {
        return;
    }
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (const wchar_t* p = text; *p != 0; ++p) {
        const std::size_t n = std::wcrtomb(buffer, *p, &state);
        // The conversion state is unspecified after a failure, so it starts afresh for the next
        // character.
        if (n == static_cast<std::size_t>(-1)) {
            out.push_back('?');
            state = {};
            continue;
        }
        out.append(buffer, n);
    }
}

std::wstring utf8ToWide(const std::string& text)
{
    std::wstring out;
    utf8ToWide(out, text.c_str());
    return out;
}

std::string wideToUtf8(const std::wstring& text)
{
    std::string out;
    wideToUtf8(out, text.c_str());
    return out;
}

std::wstring toWideAnsi(const std::string& text)
{
    std::wstring out;
    toWideAnsi(out, text.c_str());
    return out;
}

std::string toNarrowAnsi(const std::wstring& text)
{
    std::string out;
    toNarrowAnsi(out, text.c_str());
    return out;
}

void cp932ToWide(std::wstring& out, const char* bytes, std::size_t size)
{
    out = Platform::Os::decodeCp932(bytes, size);
}

std::wstring cp932ToWide(std::string_view bytes)
{
    return Platform::Os::decodeCp932(bytes.data(), bytes.size());
}

namespace {

// After a cut: removes the beginning of a UTF-8 character whose end was cut off.
void dropCutCharacter(std::string& text)
{
    std::size_t lead = text.size();
    // Steps back over at most three continuation bytes, the most a UTF-8 character has, to stand
    // just after its possible lead byte.
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80 && text.size() - lead < 3) {
        --lead;
    }
    // Empty, or continuation bytes alone: there is no lead byte to judge by, so the text stays.
    if (lead == 0) {
        return;
    }
    const auto b = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // For E3 81, cut from a three-byte character, lead is 1 and length 3, but two bytes are there,
    // so both go. A complete last character passes unchanged.
    if (b >= 0xC0 && text.size() - (lead - 1) < length) {
        text.resize(lead - 1);
    }
}

}  // namespace

// The result can be up to three bytes shorter than the limit, when a four-byte character loses its
// last byte. A text within the limit is not examined, so an incomplete end it already had remains.
void cutText(std::string& text, std::size_t limit)
{
    if (text.size() <= limit) {
        return;
    }
    text.resize(limit);
    dropCutCharacter(text);
}

bool isControlCharacter(wchar_t c)
{
    const bool bidi = c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e)
                      || (c >= 0x2066 && c <= 0x2069);
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029 || bidi;
}

namespace {

template <class Char>
std::basic_string<Char> escapedControls(std::basic_string_view<Char> text)
{
    std::basic_string<Char> shown;
    shown.reserve(text.size());
    for (const Char c : text) {
        // Bytes of a UTF-8 text above 0x7f are parts of characters, never controls.
        const auto code = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(c));
        if (sizeof(Char) == 1 ? code >= 0x20 && code != 0x7f : !isControlCharacter(static_cast<wchar_t>(code))) {
            shown += c;
            continue;
        }
        const char* named = code == '\r' ? "\\r" : code == '\n' ? "\\n" : code == '\t' ? "\\t" : code == 0 ? "\\0" : nullptr;
        // Declared outside the branch below because named may point into it until the copying loop
        // has finished.
        char codeText[16];
        if (named == nullptr) {
            if (code < 0x100) {
                std::snprintf(codeText, sizeof codeText, "\\x%02x", static_cast<unsigned>(code));
            } else {
                std::snprintf(codeText, sizeof codeText, "\\u%04x", static_cast<unsigned>(code));
            }
            named = codeText;
        }
        for (const char* p = named; *p != 0; ++p) {
            shown += static_cast<Char>(*p);
        }
    }
    return shown;
}

}  // namespace

std::string escapeControls(std::string_view text)
{
    return escapedControls(text);
}

std::wstring escapeControls(std::wstring_view text)
{
    return escapedControls(text);
}

// Consumes args: the caller must still call va_end and must not read from the list again.
std::string vformatNarrow(const char* format, va_list args)
{
    const std::string fixed = rewriteFormat(format, false);
    char buffer[kFormatBuffer];
    // Gives an empty text if the call fails before writing anything.
    buffer[0] = 0;
    const int n = std::vsnprintf(buffer, sizeof buffer, fixed.c_str(), args);
    // A negative result (a wide argument the locale cannot encode) keeps what was written.
    buffer[kFormatBuffer - 1] = 0;
    if (n < 0) {
        std::string text(buffer);
        dropCutCharacter(text);
        return text;
    }
    // vsnprintf returns the length the whole text would have had, not what it wrote. With n = 2000
    // the buffer holds 1023 bytes, and reading n of them would run past it.
    std::string text(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kFormatBuffer - 1));
    // With n at exactly 1023 nothing was lost, so the last character is checked just for longer
    // results.
    if (static_cast<std::size_t>(n) > kFormatBuffer - 1) {
        dropCutCharacter(text);
    }
    return text;
}

std::wstring vformatWide(const wchar_t* format, va_list args)
{
    const std::wstring fixed = rewriteFormat(format, true);
    wchar_t buffer[kFormatBuffer];
    buffer[0] = 0;
    const int n = std::vswprintf(buffer, kFormatBuffer, fixed.c_str(), args);
    // Unlike vsnprintf, vswprintf does not report the length needed, so an overlong text and an
    // encoding error look the same here.
    if (n < 0) {
        // glibc gives -1 when the text does not fit; what it wrote stands, cut at 1023.
        buffer[kFormatBuffer - 1] = 0;
        return std::wstring(buffer);
    }
    return std::wstring(buffer, static_cast<std::size_t>(n));
}

std::wstring formatString(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = vformatWide(format, args);
    va_end(args);
    return text;
}

void replaceAll(std::wstring& text, const std::wstring& find, const std::wstring& replacement)
{
    // An empty search text matches at every position, and the loop would never end.
    if (find.empty()) {
        return;
    }
    std::size_t position = 0;
    while ((position = text.find(find, position)) != std::wstring::npos) {
        text.replace(position, find.size(), replacement);
        // Going past the inserted text lets "a" be replaced by "aa" without finding its own output
        // for ever.
        position += replacement.size();
    }
}

// Builds the result in out and leaves the text alone until the end. For "a{x}b", at is 1 and end
// is 3: "a" is copied, the callback gets "x", copied becomes 4, and the closing append adds "b".
void expandPlaceholders(std::wstring& text, const PlaceholderCallback& callback)
{
    // Read by hand: the templates are outside text, and a library pattern recursing per
    // character overflows the stack on a long one. A name is the shortest non-empty run up
    // to a closing brace, within one line.
    const auto lineEnd = [](wchar_t c) { return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029; };
    std::wstring out;
    std::size_t copied = 0;
    std::size_t at = 0;
    while ((at = text.find(L'{', at)) != std::wstring::npos) {
        std::size_t end = at + 1;
        // A brace right after the opening one counts as part of the name, which keeps names
        // non-empty: "{}}" asks for "}", and "{}" alone stays as written.
        while (end < text.size() && !lineEnd(text[end]) && (text[end] != L'}' || end == at + 1)) {
            ++end;
        }
        if (end >= text.size() || text[end] != L'}') {
            // A later brace before this stop finds no closing one either.
            at = end;
            // copied does not move, so the skipped stretch is carried over unchanged by the next
            // append.
            continue;
        }
        out.append(text, copied, at - copied);
        out += callback(text.substr(at + 1, end - at - 1));
        copied = at = end + 1;
    }
    // A replaced placeholder leaves copied at 3 or more, so 0 means there was none and the text
    // can stay as it is.
    if (copied == 0) {
        return;
    }
    out.append(text, copied, std::wstring::npos);
    text = std::move(out);
}

bool startsWith(const char* text, const char* prefix)
{
    // Tested before text, so a null or empty prefix matches even a null text.
    if (prefix == nullptr || *prefix == 0) {
        return true;
    }
    if (text == nullptr) {
        return false;
    }
    // strncmp stops at the zero of a text shorter than the prefix, so no length check is needed.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void trimSpaces(std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) {
        text.clear();
        return;
    }
    const std::size_t last = text.find_last_not_of(L' ');
    text = text.substr(first, last - first + 1);
}

namespace {

const char* fieldEnd(const char* text, char delimiter)
{
    // The terminating zero is below 0x20 and so ends the scan as well. The unsigned cast keeps
    // bytes from 0x80 up, negative where char is signed, from ending a field.
    while (*text != delimiter && static_cast<unsigned char>(*text) >= 0x20) {
        ++text;
    }
    return text;
}

const char* pastDelimiter(const char* end, char delimiter)
{
    // A field ended by a control byte returns the position of that byte, so further reads there
    // give empty fields and do not advance; the caller has to notice the line's end. With a zero
    // delimiter, end + 1 would lie beyond the text.
    return *end == delimiter && delimiter != 0 ? end + 1 : end;
}

}  // namespace

const char* readTrimmedField(std::string& out, const char* text, char delimiter)
{
    // When the delimiter is a space, a leading one ends an empty field and must not be skipped.
    // With a comma, " a ,b" gives "a" and returns the position of "b".
    while (*text == ' ' && delimiter != ' ') {
        ++text;
    }
    const char* end = fieldEnd(text, delimiter);
    const char* last = end;
    while (last > text && last[-1] == ' ') {
        --last;
    }
    out.assign(text, last);
    return pastDelimiter(end, delimiter);
}

const char* readField(std::string& out, const char* text, char delimiter)
{
    const char* end = fieldEnd(text, delimiter);
    out.assign(text, end);
    return pastDelimiter(end, delimiter);
}

const char* skipField(const char* text, char delimiter)
{
    return pastDelimiter(fieldEnd(text, delimiter), delimiter);
}

std::wstring formatFixed(double value, int decimals)
{
    wchar_t buffer[kFormatBuffer];
    // The largest double takes 309 digits before the point in "%f", so the buffer holds any value.
    const int n = std::swprintf(buffer, kFormatBuffer, L"%f", value);
    std::wstring text = n < 0 ? std::wstring() : std::wstring(buffer, static_cast<std::size_t>(n));
    // A negative count is treated as 0.
    const auto wanted = static_cast<std::size_t>(std::max(decimals, 0));
    const std::size_t point = text.find(L'.');
    if (point == std::wstring::npos) {
        text.push_back(L'.');
        text.append(wanted, L'0');
        return text;
    }
    const std::size_t have = text.size() - point - 1;
    if (wanted < have) {
        // Digits are cut, not rounded, after "%f" has rounded to six places: 1.999 with two
        // decimals gives "1.99". With none the point stays, so 2.5 gives "2.".
        text.resize(point + 1 + wanted);
    } else {
        text.append(wanted - have, L'0');
    }
    return text;
}

namespace {

constexpr std::size_t kTimeLength = 15;

// Whole units of |seconds| × scale, truncated; not-a-number and huge values give
// a number the 15-character cut still holds.
long long truncatedUnits(double seconds, double scale)
{
    const double value = std::fabs(seconds) * scale;
    // The negated test also catches not-a-number, which then becomes 0, while huge values become
    // the largest 15-digit number. Converting either to long long directly would be undefined.
    if (!(value < 1e15)) {
        return value >= 1e15 ? 999999999999999LL : 0;
    }
    return static_cast<long long>(value);
}

std::wstring cutTime(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    wchar_t buffer[64];
    const int n = std::vswprintf(buffer, 64, format, args);
    va_end(args);
    if (n < 0) {
        return {};
    }
    // The largest count of seconds, 999999999999999, prints as "277777777777:46:39" and is cut to
    // "277777777777:46".
    return std::wstring(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kTimeLength));
}

}  // namespace

std::wstring formatTime(double seconds)
{
    // 3725.9 is cut to 3725, which gives "01:02:05". The sign comes from the uncut value, so -0.4
    // gives "-00:00:00".
    const long long whole = truncatedUnits(seconds, 1.0);
    return cutTime(L"%ls%02lld:%02lld:%02lld", seconds < 0 ? L"-" : L"", whole / 3600, whole / 60 % 60,
                   whole % 60);
}

std::wstring formatTimeCentiseconds(double seconds)
{
    const long long whole = truncatedUnits(seconds, 1.0);
    // Taken from the value in hundredths, not from whole: 61.25 gives 6125, whose remainder 25
    // follows "00:01:01.".
    const long long hundredths = truncatedUnits(seconds, 100.0) % 100;
    return cutTime(L"%ls%02lld:%02lld:%02lld.%02lld", seconds < 0 ? L"-" : L"", whole / 3600, whole / 60 % 60,
                   whole % 60, hundredths);
}

namespace {

// Delimiter: one character, or a text whose characters all cut.
template <class String, class Delimiter>
std::vector<String> splitAt(const String& text, Delimiter delimiter)
{
    std::vector<String> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(delimiter, start);
        if (end == String::npos) {
            // The last part runs to the end of the text. After a trailing delimiter start equals
            // the size, which substr accepts and answers with an empty part; an empty text
            // likewise gives one empty part.
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

std::vector<std::string> split(const std::string& text, char delimiter)
{
    return splitAt(text, delimiter);
}

std::vector<std::wstring> splitW(const std::wstring& text, wchar_t delimiter)
{
    return splitAt(text, delimiter);
}

std::vector<std::string> splitComma(const std::string& text)
{
    return splitAt(text, ',');
}

std::vector<std::string> splitAny(const std::string& text, const char* delimiters)
{
    return splitAt(text, delimiters);
}

void trimDecimalZeros(std::string& text)
{
    // Without a point the zeros are part of the whole number: "100" would shrink to "1".
    if (text.find('.') == std::string::npos) {
        return;
    }
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    // The zero loop stops at the point, so "2.000" arrives here as "2." and loses the point too.
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
}

int compareStringNatural(const std::wstring& a, const std::wstring& b)
{
    return Platform::Text::compareNatural(a, b);
}

}  // namespace System
