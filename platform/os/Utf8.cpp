/*
 * Converts between UTF-8 bytes and wide strings, one code point at a time. The whole-string
 * decoder and the validity check drive the same single-character decoder, which moves their
 * pointer on by at least one byte per call, so both loops end. They differ on a bad sequence: the
 * first writes U+FFFD and goes on, the second stops with false. Encoding sends each wide character
 * through appendUtf8.
 */
#include "platform/os/Utf8.h"

namespace Platform::Os {

bool decodeUtf8(const unsigned char*& p, const unsigned char* end, char32_t& c)
{
    // Read without a check, so the caller must ensure p < end.
    const unsigned char b0 = *p++;
    if (b0 < 0x80) {
        c = b0;
        return true;
    }
    int length = 0;
    // The range allowed for the next byte. The lead byte can narrow it for the second byte only;
    // the loop widens it again after that.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    c = 0xFFFD;
    char32_t value = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        value = b0 & 0x0F;
        low = b0 == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = b0 == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        value = b0 & 0x07;
        low = b0 == 0xF0 ? 0x90 : 0x80;   // no overlong forms
        high = b0 == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return false;
    }
    for (int i = 1; i < length; ++i) {
        // The byte that does not fit is left for the next call: E2 82 41 gives one U+FFFD, then
        // 'A'.
        if (p == end || *p < low || *p > high) {
            return false;
        }
        // Each byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
        value = (value << 6) | (*p++ & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    c = value;
    return true;
}

std::wstring decodeUtf8(std::string_view text)
{
    std::wstring out;
    // Enough for any input, since each character uses up at least one byte.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        char32_t c = 0;
        decodeUtf8(p, end, c);
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

bool isValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        char32_t c = 0;
        if (!decodeUtf8(p, end, c)) {
            return false;
        }
    }
    return true;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = 0xFFFD;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: the upper bits are 3, the lower six 0x29.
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

std::string encodeUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        appendUtf8(out, static_cast<char32_t>(c));
    }
    return out;
}

}  // namespace Platform::Os
