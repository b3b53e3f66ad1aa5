#include "core/Text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>

namespace System {

namespace {

constexpr std::size_t kFormatBuffer = 1024;

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one UTF-8 sequence; an ill-formed one consumes its first byte and gives U+FFFD.
char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char b0 = *p;
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (b0 < 0x80) {
        ++p;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++p;
        return 0xFFFD;
    }
    if (end - p < length) {
        ++p;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return 0xFFFD;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++p;
        return 0xFFFD;
    }
    p += length;
    return c;
}

// Wide formats name wide arguments "%s" and "%c"; the C library wants "%ls" and "%lc".
std::wstring widenConversions(const wchar_t* format)
{
    std::wstring out;
    for (const wchar_t* p = format; *p != 0; ++p) {
        out.push_back(*p);
        if (*p != L'%') {
            continue;
        }
        ++p;
        if (*p == L'%') {
            out.push_back(*p);
            continue;
        }
        // flags, width, precision and length stay as written
        while (*p != 0 && std::wcschr(L"-+ #0123456789.*hlLqjzt", *p) != nullptr) {
            out.push_back(*p++);
        }
        if (*p == 0) {
            break;
        }
        if ((*p == L's' || *p == L'c') && out.back() != L'l' && out.back() != L'h') {
            out.push_back(L'l');
        }
        out.push_back(*p);
    }
    return out;
}

}  // namespace

void utf8ToWide(std::wstring& out, const char* text)
{
    out.clear();
    if (text == nullptr) {
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + std::char_traits<char>::length(text);
    while (p < end) {
        out.push_back(static_cast<wchar_t>(decodeUtf8(p, end)));
    }
}

void utf8StringToWide(std::wstring& out, const std::string& text)
{
    utf8ToWide(out, text.c_str());
}

void wideToUtf8(std::string& out, const wchar_t* text)
{
    out.clear();
    if (text == nullptr) {
        return;
    }
    for (const wchar_t* p = text; *p != 0; ++p) {
        auto c = static_cast<char32_t>(*p);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
}

void toWideAnsi(std::wstring& out, const char* text)
{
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

std::string vformatNarrow(const char* format, va_list args)
{
    char buffer[kFormatBuffer];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) {
        return {};
    }
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kFormatBuffer - 1));
}

std::wstring vformatWide(const wchar_t* format, va_list args)
{
    const std::wstring fixed = widenConversions(format);
    wchar_t buffer[kFormatBuffer];
    buffer[0] = 0;
    const int n = std::vswprintf(buffer, kFormatBuffer, fixed.c_str(), args);
    if (n < 0) {
        // glibc gives -1 when the text does not fit; what it wrote stands, cut at 1023.
        buffer[kFormatBuffer - 1] = 0;
        return std::wstring(buffer);
    }
    return std::wstring(buffer, static_cast<std::size_t>(n));
}

}  // namespace System
