/*
 * Checks UTF-8 validation, decoding and encoding against each other. One table of byte strings
 * goes through isValidUtf8 and decodeUtf8, and the well-formed ones also go back through
 * encodeUtf8; a second case feeds the encoder values that UTF-8 cannot hold.
 */
#include "platform/os/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the decoder takes as well-formed decides whether a file is read as
// UTF-8 or as an older Japanese file, so the edges of each range are here.
TEST(Utf8Test, WellFormedAndIllFormedSequences)
{
    // Ill-formed input gives one U+FFFD per rejected piece: C0 can start no sequence, so C0 AF
    // gives two, while E3 81 is a good beginning cut short and gives one.
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
        std::wstring decoded;
    } cases[] = {
        {"ascii", "az~", true, L"az~"},
        {"two bytes, lowest", "\xC2\x80", true, L"\x80"},
        {"three bytes", "\xE8\xA1\xA8", true, L"\x8868"},
        {"a replacement character itself", "\xEF\xBF\xBD", true, L"\xFFFD"},
        {"four bytes, highest", "\xF4\x8F\xBF\xBF", true, L"\x10FFFF"},
        {"overlong two bytes", "\xC0\xAF", false, L"\xFFFD\xFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", false, L"\xFFFD\xFFFD\xFFFD"},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", false, L"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"surrogate", "\xED\xA0\x80", false, L"\xFFFD\xFFFD\xFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, L"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"lead byte F5", "\xF5\x80\x80\x80", false, L"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"cut at the end", "a\xE3\x81", false, L"a\xFFFD"},
        {"cut before another character", "\xF0\x9F\x98x", false, L"\xFFFDx"},
        {"lone continuation", "\x80", false, L"\xFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::Os::isValidUtf8(c.bytes), c.valid) << c.name;
        EXPECT_EQ(Platform::Os::decodeUtf8(c.bytes), c.decoded) << c.name;
        // Ill-formed bytes are lost in decoding: a lone 80 becomes U+FFFD, which encodes as EF BF
        // BD, so only valid rows can round-trip.
        if (c.valid) {
            EXPECT_EQ(Platform::Os::encodeUtf8(c.decoded), c.bytes) << c.name;
        }
    }
}

TEST(Utf8Test, UnencodableValuesBecomeTheReplacementCharacter)
{
    EXPECT_EQ(Platform::Os::encodeUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Platform::Os::encodeUtf8(std::wstring(1, wchar_t(0x110000))), "\xEF\xBF\xBD");
    // The explicit length 3 keeps the embedded null; without it both strings would stop after "a".
    EXPECT_EQ(Platform::Os::encodeUtf8(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
