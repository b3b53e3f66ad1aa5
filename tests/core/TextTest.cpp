/*
 * Tests the text helpers: conversion between wide text and UTF-8, the locale encoding and CP932,
 * then bounded formatting, escaping, placeholders, splitting, trimming and comparison. Most tests
 * walk a table of inputs and expected results, and many output strings start as "previous" to show
 * that a function replaces old content instead of appending. The fixture sets up the process
 * locale once for all tests, because the ANSI conversions depend on it; the one test that changes
 * the locale sets it up again at its end. CP932 decoding is also compared with the iconv tool as
 * an independent reference.
 */
#include "core/Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/os/Locale.h"
#include "FileText.h"

namespace {

using TestSupport::readText;

class TextTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one.
    static void SetUpTestSuite() { Platform::Os::setupLocale(); }
};

struct Utf8Case {
    const char* input;
    std::wstring wide;
};

TEST_F(TextTest, Utf8ToWide)
{
    // Malformed input becomes U+FFFD. A sequence that starts well but is cut short gives one mark
    // for all its bytes, so E3 81 gives one; bytes that cannot form a character give one each, so
    // C0 80 gives two. Literals such as "\xFF" "b" are split because a hex escape would otherwise
    // take in the b as another digit.
    const Utf8Case cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"a\xE3\x81\x82z", L"a\x3042z"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
        {"a\xFF" "b", L"a\xFFFD" L"b"},
        {"\xE3\x81", L"\xFFFD"},                                // cut at the end: one for the sequence
        {"\xE3\x81z", L"\xFFFD" L"z"},                          // cut before another character
        {"\xC0\x80", L"\xFFFD\xFFFD"},                          // overlong zero
        {"\xE0\x80\xAF", L"\xFFFD\xFFFD\xFFFD"},                // overlong slash
        {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},                // an encoded surrogate
        {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},      // above U+10FFFF
        {"\x80\xBF", L"\xFFFD\xFFFD"},                          // lone continuation bytes
        {"\xF0\x9F\x98" "x", L"\xFFFD" L"x"},
    };
    for (const auto& c : cases) {
        std::wstring out = L"previous";
        System::utf8ToWide(out, c.input);
        EXPECT_EQ(out, c.wide) << c.input;
        EXPECT_EQ(System::utf8ToWide(std::string(c.input)), c.wide) << c.input;
    }
    std::wstring out;
    // The explicit length puts a zero byte inside the string; the conversion stops there, although
    // the string goes on.
    System::utf8StringToWide(out, std::string("a\0b", 3));
    EXPECT_EQ(out, L"a");
}

TEST_F(TextTest, WideToUtf8)
{
    // A lone surrogate and a value above U+10FFFF have no UTF-8 form, so both come out as EF BF
    // BD, the encoding of U+FFFD.
    const struct {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"", ""},
        {L"\x3042\x8868", "\xE3\x81\x82\xE8\xA1\xA8"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {L"a\xD800" L"b", "a\xEF\xBF\xBD" "b"},
        {std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out = "previous";
        System::wideToUtf8(out, c.wide.c_str());
        EXPECT_EQ(out, c.utf8);
        EXPECT_EQ(System::wideToUtf8(c.wide), c.utf8);
    }
}

TEST_F(TextTest, Utf8RoundTripOfEveryPlane)
{
    std::wstring all;
    // Visits each code point of one or two bytes, then every 37th, which samples all planes
    // without the cost of a full pass.
    for (char32_t c = 1; c <= 0x10FFFF; c += (c < 0x800 ? 1 : 37)) {
        // Surrogates are left out because they turn into U+FFFD and could not come back unchanged.
        if (c < 0xD800 || c > 0xDFFF) {
            all.push_back(static_cast<wchar_t>(c));
        }
    }
    // Added by hand because the steps of 37 from 0x800 stop 28 short of the last code point.
    all.push_back(static_cast<wchar_t>(0x10FFFF));
    EXPECT_EQ(System::utf8ToWide(System::wideToUtf8(all)), all);
    EXPECT_EQ(System::toWideAnsi(System::toNarrowAnsi(all)), all);
}

TEST_F(TextTest, AnsiIsTheLocaleEncoding)
{
    EXPECT_EQ(System::toWideAnsi(std::string("\xE8\xA1\xA8")), L"\x8868");
    EXPECT_EQ(System::toWideAnsi(std::string("a\xFF" "b")), L"a\xFFFD" L"b");
    // Differs from utf8ToWide, which gives one mark for the same cut sequence.
    EXPECT_EQ(System::toWideAnsi(std::string("\xE3\x81")), L"\xFFFD\xFFFD");
    // In this direction the mark for a character without an encoding is a question mark.
    EXPECT_EQ(System::toNarrowAnsi(std::wstring(L"a\xD800" L"b")), "a?b");
    EXPECT_EQ(System::toNarrowAnsi(std::wstring(L"\x8868\U0001F600")), "\xE8\xA1\xA8\xF0\x9F\x98\x80");
    std::wstring wide = L"previous";
    System::toWideAnsi(wide, "");
    EXPECT_EQ(wide, L"");
    std::string narrow = "previous";
    // A null source counts as empty text and still clears the output.
    System::toNarrowAnsi(narrow, nullptr);
    EXPECT_EQ(narrow, "");
}

// Returns what the command wrote to standard output, or an empty string when the pipe cannot be
// opened, so callers have to treat empty as failure.
std::string runCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    // fread may return fewer bytes than asked for; only a return of 0 ends the loop. Appending by
    // count also keeps zero bytes.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

TEST_F(TextTest, Cp932AgreesWithIconvTool)
{
    const std::string path = std::string(std::getenv("QV_SOURCE_DIR")) + "/tests/core/data/cp932-sample.txt";
    const std::string bytes = readText(path);
    ASSERT_FALSE(bytes.empty());
    const std::string expected = runCommand("iconv -f CP932 -t UTF-8 '" + path + "'");
    // Together with the check on the sample, this keeps two empty strings from comparing equal and
    // passing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(System::wideToUtf8(System::cp932ToWide(bytes)), expected);
}

TEST_F(TextTest, Cp932Characters)
{
    // A lead byte without a valid trail byte is replaced alone and the next byte is read afresh,
    // so 82 20 7A gives a mark, a space and z. The length is passed in, so unlike utf8StringToWide
    // a zero byte is an ordinary character here.
    const struct {
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"\x82\xA0", L"\x3042"},                // あ
        {"\x95\x5C", L"\x8868"},                // 表, whose second byte is a backslash
        {"C:\\a", L"C:\\a"},                    // 0x5C stays a backslash
        {"\xB1", L"\xFF71"},                    // half-width katakana
        {"\x87\x40", L"\x2460"},                // NEC special row
        {"\xFA\x40", L"\x2170"},                // IBM extension
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        {"\x82\x20z", L"\xFFFD z"},             // a lead byte without its trail byte
        {"\xA0", L"\xFFFD"},                    // unassigned single byte
        {"ab\x82", L"ab\xFFFD"},                // cut at the end
        {"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(System::cp932ToWide(c.bytes), c.wide);
        std::wstring out = L"previous";
        System::cp932ToWide(out, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(out, c.wide);
    }
}

// Turns variable arguments into the va_list that vformatNarrow takes, so the tests can call it
// like printf.
std::string narrow(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = System::vformatNarrow(format, args);
    va_end(args);
    return text;
}

TEST_F(TextTest, BoundedFormats)
{
    const std::string longNarrow(2000, 'n');
    const std::wstring longWide(2000, L'w');
    const std::wstring longJapanese(2000, L'\x8868');
    // Results are cut to 1023 units: bytes for narrow text, wide characters for wide text.
    EXPECT_EQ(narrow("%s", longNarrow.c_str()), longNarrow.substr(0, 1023));
    EXPECT_EQ(System::formatString(L"%s", longWide.c_str()), longWide.substr(0, 1023));
    EXPECT_EQ(System::formatString(L"%s!", longJapanese.c_str()), longJapanese.substr(0, 1023));
    EXPECT_EQ(narrow("%s", std::string(1023, 'x').c_str()).size(), 1023u);
    std::string japaneseUtf8 = "a";
    for (int i = 0; i < 400; ++i) {
        japaneseUtf8 += "\xE8\xA1\xA8";
    }
    // The cut does not split a character. After the one-byte "a", 1022 bytes are left, which hold
    // 340 three-byte characters, so the result is 1021 bytes long and not 1023.
    EXPECT_EQ(narrow("%s", japaneseUtf8.c_str()), japaneseUtf8.substr(0, 1 + 340 * 3));
    EXPECT_EQ(System::formatString(L"%s", std::wstring(1023, L'x').c_str()).size(), 1023u);

    // In a wide format %s and %c take wide arguments, unlike in the standard wprintf, where they
    // take narrow ones.
    EXPECT_EQ(System::formatString(L"[%s] %c %d%% %5.2f", L"\x8868\x793A", L'\x3042', 7, 1.5),
              L"[\x8868\x793A] \x3042 7%  1.50");
    EXPECT_EQ(System::formatString(L"%ls|%hs", L"wide", "narrow"), L"wide|narrow");
    // %p prints 16 upper-case digits padded with zeros and no prefix of its own, so the 0x comes
    // from the format.
    EXPECT_EQ(System::formatString(L"0x%p", reinterpret_cast<void*>(0xABCDEFull)), L"0x0000000000ABCDEF");
    EXPECT_EQ(narrow("0x%p", reinterpret_cast<void*>(0xABCDEFull)), "0x0000000000ABCDEF");
    // "%%p" is an escaped percent sign followed by a letter and must not be taken for a pointer
    // conversion.
    EXPECT_EQ(narrow("%d %s %%p", 3, "x"), "3 x %p");
}

TEST_F(TextTest, CutText)
{
    // The limit counts bytes, and a character that would be split is dropped whole: "a" plus a
    // three-byte character cut at 3 leaves "a", while a limit of 4 keeps both.
    const struct {
        std::string text;
        std::size_t limit;
        std::string result;
    } cases[] = {
        {"abcdef", 4, "abcd"},
        {"ab", 4, "ab"},
        {"a\xE8\xA1\xA8", 3, "a"},
        {"a\xE8\xA1\xA8", 4, "a\xE8\xA1\xA8"},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 7, "\xF0\x9F\x98\x80"},
        {"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9"},
        {"\x80\x80\x80\x80\x80", 4, "\x80\x80\x80\x80"},  // no lead byte: plain bytes
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        System::cutText(text, c.limit);
        EXPECT_EQ(text, c.result) << c.limit;
    }
}

// Names from outside keep their log line one line; other characters stay as they are.
TEST_F(TextTest, EscapeControls)
{
    EXPECT_EQ(System::escapeControls(std::string_view("a\r\nb\tc\x1b\x7f\xE8\xA1\xA8")), "a\\r\\nb\\tc\\x1b\\x7f\xE8\xA1\xA8");
    // The view is given its length because its first character is zero, which would end a C string
    // at once.
    EXPECT_EQ(System::escapeControls(std::string_view("\0x", 2)), "\\0x");
    EXPECT_EQ(System::escapeControls(std::wstring_view(L"x\n\x85\x2028\x8868\xa0")), L"x\\n\\x85\\u2028\x8868\xa0");
    // The marks and embeddings that turn the order text is shown in count too.
    EXPECT_EQ(System::escapeControls(std::wstring_view(L"note\x202etxt.vnf2")), L"note\\u202etxt.vnf2");
    for (const wchar_t c : {L'\0', L'\x1f', L'\x7f', L'\x9f', L'\x2028', L'\x2029', L'\x061c', L'\x200e', L'\x200f',
                            L'\x202a', L'\x202b', L'\x202c', L'\x202d', L'\x202e', L'\x2066', L'\x2067', L'\x2068',
                            L'\x2069'}) {
        EXPECT_TRUE(System::isControlCharacter(c)) << int(c);
    }
    // Mostly direct neighbours of the ranges above, such as U+2027 before U+2028 and U+202F after
    // U+202E, so a range that is one too wide fails here.
    for (const wchar_t c : {L' ', L'~', L'\xa0', L'\x3042', L'\x2027', L'\x061b', L'\x200d', L'\x2030', L'\x202f',
                            L'\x2065', L'\x206a'}) {
        EXPECT_FALSE(System::isControlCharacter(c)) << int(c);
    }
}

TEST_F(TextTest, ReplaceAll)
{
    // The scan runs from left to right and goes on after the inserted text. Replacing a by aa
    // therefore ends, and "aaa" with aa replaced gives "ba". An empty search text changes nothing.
    const struct {
        std::wstring text, find, replacement, result;
    } cases[] = {
        {L"aba", L"a", L"aa", L"aabaa"},
        {L"aaa", L"aa", L"b", L"ba"},
        {L"xyz", L"y", L"", L"xz"},
        {L"abc", L"", L"x", L"abc"},
        {L"", L"a", L"b", L""},
        {L"\x8868\x8868", L"\x8868", L"{\x8868}", L"{\x8868}{\x8868}"},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        System::replaceAll(text, c.find, c.replacement);
        EXPECT_EQ(text, c.result) << System::wideToUtf8(c.text);
    }
}

TEST_F(TextTest, ExpandPlaceholders)
{
    // A name runs from an opening brace to the nearest closing one and needs at least one
    // character. So "{}" stays, "{x}}" leaves a brace over, and "{{y}" has the name "{y".
    const struct {
        std::wstring text;
        std::wstring result;
        std::vector<std::wstring> seen;
    } cases[] = {
        {L"{cpu} and {cpu}", L"<cpu> and <cpu>", {L"cpu", L"cpu"}},
        {L"{a}{b}", L"<a><b>", {L"a", L"b"}},
        {L"{} stays", L"{} stays", {}},
        {L"no braces", L"no braces", {}},
        {L"{x}}", L"<x>}", {L"x"}},
        {L"{{y}", L"<{y>", {L"{y"}},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        std::vector<std::wstring> seen;
        System::expandPlaceholders(text, [&](const std::wstring& name) {
            seen.push_back(name);
            return L"<" + name + L">";
        });
        EXPECT_EQ(text, c.result) << System::wideToUtf8(c.text);
        // The callback runs once for each occurrence, in text order, so a repeated name is asked
        // for again.
        EXPECT_EQ(seen, c.seen) << System::wideToUtf8(c.text);
    }

    // A value is never scanned: a scene named "{b}" is shown so.
    std::wstring text = L"{a}{b}";
    std::vector<std::wstring> seen;
    System::expandPlaceholders(text, [&](const std::wstring& name) {
        seen.push_back(name);
        return name == L"a" ? std::wstring(L"{b}{c}") : std::wstring(L"B");
    });
    EXPECT_EQ(text, L"{b}{c}B");
    // "c" is missing because it appeared just inside the value given for "a".
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"a", L"b"}));
}

TEST_F(TextTest, ExpandPlaceholdersReadsLongTemplates)
{
    // Outside text of any length: a pattern matcher recursing per character overflowed here.
    const auto expand = [](std::wstring text) {
        std::size_t calls = 0;
        System::expandPlaceholders(text, [&](const std::wstring& name) {
            ++calls;
            return std::to_wstring(name.size());
        });
        return std::make_pair(text, calls);
    };
    // With its two braces the text is 100000 characters long, and the name of 99998 is replaced by
    // that number.
    const std::wstring run(100000 - 2, L'x');
    EXPECT_EQ(expand(L"{" + run + L"}"), std::make_pair(std::wstring(L"99998"), std::size_t(1)));
    // Unclosed braces and placeholders cut by a line end stay as they are.
    const std::wstring open(100000, L'{');
    EXPECT_EQ(expand(open), std::make_pair(open, std::size_t(0)));
    // A name cannot span a line end, so the first pair stays; "{c}" becomes 1, the length of its
    // name.
    EXPECT_EQ(expand(L"{a\nb}{c}"), std::make_pair(std::wstring(L"{a\nb}1"), std::size_t(1)));
    std::wstring many;
    for (int i = 0; i < 25000; ++i) {
        many += L"{ab}";
    }
    const auto [text, calls] = expand(many);
    EXPECT_EQ(text, std::wstring(25000, L'2'));
    EXPECT_EQ(calls, 25000u);
}

TEST_F(TextTest, StartsWith)
{
    const struct {
        const char* text;
        const char* prefix;
        bool result;
    } cases[] = {
        {"--name", "--", true}, {"-", "--", false}, {"abc", "", true}, {"", "", true}, {"", "a", false},
        {"ABC", "ab", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(System::startsWith(c.text, c.prefix), c.result) << c.text << " / " << c.prefix;
    }
}

TEST_F(TextTest, TrimSpaces)
{
    // Trimming stops at anything but U+0020, so tabs and the ideographic space U+3000 stay, even
    // at the ends.
    const struct {
        std::wstring text, result;
    } cases[] = {
        {L"  a b  ", L"a b"}, {L"   ", L""}, {L"", L""}, {L"\ta\t", L"\ta\t"}, {L" \x3000x\x3000 ", L"\x3000x\x3000"},
        {L"x", L"x"},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        System::trimSpaces(text);
        EXPECT_EQ(text, c.result);
    }
}

TEST_F(TextTest, FieldReaders)
{
    // A field ends at the delimiter, at a control byte or at the end of the text. The returned
    // position is past a delimiter but still on a control byte: in "  ab c  ,rest" the comma is at
    // 8 and the result is 9, while "ab\r\ncd" returns 2. A control byte that is itself the
    // delimiter is passed.
    const struct {
        const char* text;
        char delimiter;
        std::string trimmed;
        std::string field;
        std::size_t next;  // offset of the returned position
    } cases[] = {
        {"  ab c  ,rest", ',', "ab c", "  ab c  ", 9},
        {"name", ',', "name", "name", 4},
        {"ab\tcd", ',', "ab", "ab", 2},            // a control byte ends the field and stays
        {"ab\r\ncd", ',', "ab", "ab", 2},
        {",x", ',', "", "", 1},
        {"a\tb", '\t', "a", "a", 2},              // a control delimiter is passed
        {"\xE8\xA1\xA8 ,", ',', "\xE8\xA1\xA8", "\xE8\xA1\xA8 ", 5},
        {"", ',', "", "", 0},
    };
    for (const auto& c : cases) {
        std::string out = "previous";
        // Compares pointers, not text. All three readers have to stop at the same place, so that a
        // caller can skip a field instead of reading it.
        EXPECT_EQ(System::readTrimmedField(out, c.text, c.delimiter), c.text + c.next) << c.text;
        EXPECT_EQ(out, c.trimmed) << c.text;
        EXPECT_EQ(System::readField(out, c.text, c.delimiter), c.text + c.next) << c.text;
        EXPECT_EQ(out, c.field) << c.text;
        EXPECT_EQ(System::skipField(c.text, c.delimiter), c.text + c.next) << c.text;
    }
}

TEST_F(TextTest, FormatFixed)
{
    // The value is first rounded to six decimals, then cut or padded with zeros: 1.23456789
    // becomes 1.234568, which gives 1.234 at three decimals and 1.23456800 at eight. With zero
    // decimals the point remains.
    const struct {
        double value;
        int decimals;
        std::wstring result;
    } cases[] = {
        {1.23456789, 3, L"1.234"},
        {1.23456789, 8, L"1.23456800"},
        {1.23456789, 0, L"1."},
        {1.23456789, 6, L"1.234568"},
        {0.99999999, 2, L"1.00"},   // rounded at the sixth digit, then cut
        {-2.5, 2, L"-2.50"},
        {0.0, 1, L"0.0"},
        {std::numeric_limits<double>::infinity(), 2, L"inf.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(System::formatFixed(c.value, c.decimals), c.result) << c.value << " " << c.decimals;
    }
}

TEST_F(TextTest, FormatFixedKeepsThePointUnderACommaLocale)
{
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // Called after the change so that the set-up runs on top of the German locale.
    Platform::Os::setupLocale();
    EXPECT_EQ(System::formatFixed(2.25, 3), L"2.250");
    // Later tests of the suite rely on the locale, so it is reset and set up again.
    std::setlocale(LC_ALL, "C");
    Platform::Os::setupLocale();
}

TEST_F(TextTest, FormatTime)
{
    // Fractions are cut, not rounded: 3725.257 is 1 h 2 min 5 s and 25 hundredths. The sign
    // survives when all the digits are zero, as in -0.5, and hours may take more than two digits.
    // NaN is shown as zero.
    const struct {
        double seconds;
        std::wstring time;
        std::wstring centiseconds;
    } cases[] = {
        {-3725.9, L"-01:02:05", L"-01:02:05.90"},
        {3725.257, L"01:02:05", L"01:02:05.25"},
        {0.0, L"00:00:00", L"00:00:00.00"},
        {-0.5, L"-00:00:00", L"-00:00:00.50"},
        {360000.0, L"100:00:00", L"100:00:00.00"},
        {1e12, L"277777777:46:40", L"277777777:46:40"},  // cut at 15 characters
        {std::nan(""), L"00:00:00", L"00:00:00.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(System::formatTime(c.seconds), c.time) << c.seconds;
        EXPECT_EQ(System::formatTimeCentiseconds(c.seconds), c.centiseconds) << c.seconds;
    }
}

TEST_F(TextTest, Split)
{
    // A text with n delimiters gives n + 1 parts, so empty parts are kept and an empty text gives
    // one empty part. All four splitters have to agree on this.
    const struct {
        std::string text;
        std::vector<std::string> parts;
    } cases[] = {
        {"a,,b", {"a", "", "b"}}, {"", {""}}, {"a,", {"a", ""}}, {",", {"", ""}}, {"abc", {"abc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(System::split(c.text, ','), c.parts) << c.text;
        EXPECT_EQ(System::splitComma(c.text), c.parts) << c.text;
        std::vector<std::wstring> wide;
        for (const auto& part : c.parts) {
            wide.push_back(System::utf8ToWide(part));
        }
        EXPECT_EQ(System::splitW(System::utf8ToWide(c.text), L','), wide) << c.text;
        EXPECT_EQ(System::splitAny(c.text, ","), c.parts) << c.text;
    }
    EXPECT_EQ(System::split("a b", ' '), (std::vector<std::string>{"a", "b"}));
    // Each character of the second argument is a delimiter by itself, not part of a longer one.
    EXPECT_EQ(System::splitAny("a,b/c//", ",/"), (std::vector<std::string>{"a", "b", "c", "", ""}));
}

TEST_F(TextTest, JoinW)
{
    const std::vector<std::wstring> ab{L"a", L"b"};
    const std::vector<std::wstring> none;
    EXPECT_EQ(System::joinW(ab.begin(), ab.end(), L"x", L'|'), L"x|a|b");
    // The delimiter goes before each element, so an empty head still leaves a leading one. With no
    // elements the head stands alone.
    EXPECT_EQ(System::joinW(ab.begin(), ab.end(), L"", L'|'), L"|a|b");
    EXPECT_EQ(System::joinW(none.begin(), none.end(), L"x", L'|'), L"x");
}

TEST_F(TextTest, TrimDecimalZeros)
{
    // Zeros are cut just after a decimal point, so "100" stays; when no decimals are left, the
    // point goes as well and "2.000" becomes "2".
    const struct {
        std::string text, result;
    } cases[] = {
        {"1.500", "1.5"}, {"2.000", "2"}, {"100", "100"}, {"0.0", "0"}, {"10.01", "10.01"}, {"", ""},
        {"-0.250000", "-0.25"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        System::trimDecimalZeros(text);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST_F(TextTest, CompareStringNatural)
{
    // Runs of digits compare by their value, so 9 comes before 10 although the character 9 sorts
    // after 1. The result is exactly -1, 0 or 1, and 0 does not mean that the texts are identical,
    // as "a-b" and "ab" show.
    const struct {
        std::wstring a, b;
        int result;
    } cases[] = {
        {L"Item 9", L"item 10", -1},
        {L"item 10", L"Item 9", 1},
        {L"file2", L"file10", -1},
        {L"abc", L"ABC", 0},
        {L"a-b", L"ab", 0},                 // punctuation ignored
        {L"\x3042", L"\x30A2", 0},          // kana type ignored
        {L"\x30A2", L"\xFF71", 0},          // width ignored
        {L"\xFF21", L"a", 0},               // full-width letter, case ignored
        {L"b", L"a", 1},
        {L"", L"", 0},
        {L"", L"a", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(System::compareStringNatural(c.a, c.b), c.result)
            << System::wideToUtf8(c.a) << " / " << System::wideToUtf8(c.b);
    }
}

}  // namespace
