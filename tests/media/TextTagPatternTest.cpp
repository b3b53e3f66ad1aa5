/*
 * Compares the tag readers with regular expressions that define what each tag may look like. Every
 * reader takes null-terminated UTF-16 text starting at the tag and returns a Match with the length
 * and the begin and end of its groups. One table pairs readers with regexes, and expectSame runs
 * both on a text, first from a fixed list and then from random strings. The last test calls
 * readers alone on very long input, where a backtracking regex could itself run out of stack.
 */
#include "media/TextTagPattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <regex>
#include <string>

namespace {

using Matcher = Media::TextTag::Match (*)(const char16_t*);

// Capture numbers in the regex must equal the group numbers of the Match. The name matters as
// well: hintedMatch and the random test compare it, so renaming an entry can silently drop its
// hint check or change its lead.
struct Pattern {
    const char* name;
    Matcher match;
    const wchar_t* regex;
};

// Readers that also accept a hint are wrapped in lambdas, because Matcher takes a single argument.
// For "@Font,2BI>" the font groups are "Font", "2" and "BI".
const Pattern kPatterns[] = {
    {"colour", [](const char16_t* s) { return Media::TextTag::matchColor(s); }, L"^#([^,>]*)?(?:,([^,>]*))?>"},
    {"font", [](const char16_t* s) { return Media::TextTag::matchFont(s); }, L"^@([^,>]*)?(?:,([0-9]*)([BIS]*))?>"},
    {"font flags", &Media::TextTag::matchFontFlags, L"^@[+-][BIS]+?>"},
    {"preset", [](const char16_t* s) { return Media::TextTag::matchPreset(s); }, L"^\\$([^,>]*)?>"},
    {"size", [](const char16_t* s) { return Media::TextTag::matchSize(s); }, L"^s([*+-]?[0-9.]+)?(?:,([^,>]*))?(?:,([BIS]*))?(?:,([0-9.]+))?>"},
    {"position", &Media::TextTag::matchPosition, L"^p([+-]?[0-9.]+)?(?:,([+-]?[0-9.]+))?(?:,([+-]?[0-9.]+))?>"},
    {"ruby", &Media::TextTag::matchRuby, L"^!([0-9.]+)?([+])?>"},
    {"comment", &Media::TextTag::matchComment, L"^//(?:(?!<//)(.|\n))*?//>"},
    {"transform", &Media::TextTag::matchTransform, L"^t(w|h|r)([+-]?[0-9.]+)?>"},
    {"spacing", &Media::TextTag::matchSpacing, L"^g(w|h)([+-]?[0-9.]+)?>"},
    {"speed", &Media::TextTag::matchSpeed, L"^r([0-9.]+)?>"},
    {"wait", &Media::TextTag::matchWait, L"^w([*]?[0-9.]+)>"},
    {"clear", &Media::TextTag::matchClear, L"^c([*]?[0-9.]+)?>"},
};

std::string narrow(const std::u16string& text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c == u'\n' || c == u'\r') {
            out += c == u'\n' ? "\\n" : "\\r";
        } else {
            out += c > 0x7F ? "\\u" + std::to_string(int(c)) : std::string(1, char(c));
        }
    }
    return out;
}

// The readers that take a hint, called with it.
std::optional<Media::TextTag::Match> hintedMatch(const Pattern& pattern, const std::u16string& text)
{
    // The hint points at the first comma or greater-than sign, or at the terminator if there is
    // neither; in "@Font,2BI>" that is index 5. Patterns whose reader takes no hint get nullopt,
    // and the caller skips the comparison.
    const std::size_t at = text.find_first_of(u",>");
    const char16_t* stop = text.c_str() + (at == std::u16string::npos ? text.size() : at);
    using namespace Media::TextTag;
    const std::string name = pattern.name;
    if (name == "colour") {
        return matchColor(text.c_str(), stop);
    }
    if (name == "font") {
        return matchFont(text.c_str(), stop);
    }
    if (name == "preset") {
        return matchPreset(text.c_str(), stop);
    }
    if (name == "size") {
        return matchSize(text.c_str(), stop);
    }
    return std::nullopt;
}

// The reader and the regex agree on match, length and every group's presence and place.
void expectSame(const Pattern& pattern, const std::u16string& text)
{
    // Units are widened one to one, so offsets in both strings are directly comparable.
    const std::wstring wide(text.begin(), text.end());
    const std::wregex regex(pattern.regex);
    std::wcmatch found;
    // The match must start at the first character but may end before the last: "#>x" matches with
    // length 2.
    const bool matched = std::regex_search(wide.c_str(), found, regex, std::regex_constants::match_continuous);
    const Media::TextTag::Match got = pattern.match(text.c_str());
    // With the hint of the first comma or greater-than sign the readers answer the same.
    if (const auto hinted = hintedMatch(pattern, text)) {
        EXPECT_EQ(hinted->length, got.length) << narrow(text);
        EXPECT_EQ(hinted->begin, got.begin) << narrow(text);
        EXPECT_EQ(hinted->end, got.end) << narrow(text);
    }
    SCOPED_TRACE(std::string(pattern.name) + " on \"" + narrow(text) + "\"");
    // Fatal because groups can't be compared if only one side matched. It leaves just this
    // function; the caller carries on.
    ASSERT_EQ(bool(got), matched);
    if (!matched) {
        return;
    }
    EXPECT_EQ(got.length, found.length(0));
    for (std::size_t g = 1; g < found.size(); ++g) {
        EXPECT_EQ(got.has(int(g)), found[g].matched) << "group " << g;
        if (found[g].matched) {
            EXPECT_EQ(got.begin[g], found.position(g)) << "group " << g;
            EXPECT_EQ(got.end[g] - got.begin[g], found.length(g)) << "group " << g;
        }
    }
    // found.size() counts the whole match too: the colour regex has two groups and size 3, so
    // groups 3 and 4 must be absent.
    for (std::size_t g = found.size(); g < 5; ++g) {
        EXPECT_FALSE(got.has(int(g))) << "group " << g;
    }
}

TEST(TextTagPattern, ReadersAgreeWithTheRegexOnATableOfTexts)
{
    const char16_t* texts[] = {
        u"#>", u"#,>", u"#ff0000>", u"#,0000ff>", u"#a,b,c>", u"#a\nb>", u"#abc", u"#", u"#>x",
        u"@>", u"@,3>", u"@Font,2BI>", u"@Font,BIS>", u"@F,2X>", u"@+BI>", u"@-S>", u"@+>", u"@+B,1>", u"@F,,>",
        u"$>", u"$name>", u"$a,b>", u"$a.b>",
        u"s>", u"s*2>", u"s+5>", u"s-5>", u"s2000>", u"s10,Font>", u"s10,,B>", u"s10,,,3>", u"s,B>", u"s,,BI,2>",
        u"s10,B,>", u"s,,,>", u"s*>", u"s1.2.3>", u"s10,F,BX>", u"s10,F,x,3>",
        u"p>", u"p+0,-10>", u"p10>", u"p,5>", u"p,,+3>", u"p1,2,3,4>", u"p+>", u"p.>",
        u"!>", u"!0.3>", u"!+>", u"!0.5+>", u"!++>", u"!x>",
        u"//>", u"////>", u"//a//>", u"//a\nb//>", u"//a\rb//>", u"//a<//b//>", u"//<//>", u"///>", u"//a//",
        u"//a/b//>x//>", u"//a\u2028b//>", u"//a\u2029b//>", u"//\u2028//>", u"#a\u2028b>",
        u"tw>", u"tw2>", u"th-1>", u"tr+45>", u"tx>", u"t>", u"tw2",
        u"gw>", u"gw-4>", u"gh10>", u"gr1>",
        u"r>", u"r0>", u"r2.5>", u"r-1>",
        u"w>", u"w1>", u"w*0.5>", u"w*>", u"w**1>",
        u"c>", u"c1>", u"c*2>", u"c*>",
    };
    // Every text goes to every reader, so each one also meets tags of other kinds, which it must
    // refuse wherever its regex does.
    for (const Pattern& pattern : kPatterns) {
        for (const char16_t* text : texts) {
            expectSame(pattern, text);
        }
    }
}

TEST(TextTagPattern, ReadersAgreeWithTheRegexOnRandomTexts)
{
    static const char16_t alphabet[] = u"0123456789.+-*,BIS/\n>\r<wh\u2028\u2029";
    // The fixed seed repeats the same texts on each run with a given standard library.
    std::mt19937 random(44);
    // The array length includes the terminator, so the last usable index is the length minus 2;
    // "AB" has length 3 and last index 1. Picking the terminator would cut the text short.
    std::uniform_int_distribution<int> pick(0, int(sizeof alphabet / sizeof alphabet[0]) - 2);
    std::uniform_int_distribution<int> length(0, 12);
    // The lead is taken from the regex: index 1 follows the ^, or index 2 where a backslash
    // escapes the letter, as for the dollar sign. A new pattern must therefore begin with ^ and a
    // literal tag letter.
    for (const Pattern& pattern : kPatterns) {
        // The tag's own letter first, as the reader is only called there.
        const std::u16string lead = pattern.name == std::string("comment") ? u"//" : std::u16string(1, char16_t(pattern.regex[1] == L'\\' ? pattern.regex[2] : pattern.regex[1]));
        for (int i = 0; i < 400; ++i) {
            std::u16string text = lead;
            const int n = length(random);
            for (int k = 0; k < n; ++k) {
                text.push_back(alphabet[pick(random)]);
            }
            expectSame(pattern, text);
            // Stops at the first disagreement, which would otherwise be followed by many more
            // reports.
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

TEST(TextTagPattern, LongUnclosedTagsAreRefusedWithoutExhaustingTheStack)
{
    // The head puts the reader inside a repeated group, and the fill is a character that group
    // accepts, so the reader must walk the full run before it can refuse.
    const struct Case {
        const char* name;
        Matcher match;
        std::u16string head;
        char16_t fill;
    } cases[] = {
        {"colour", [](const char16_t* s) { return Media::TextTag::matchColor(s); }, u"#", u'a'},
        {"font flags", [](const char16_t* s) { return Media::TextTag::matchFont(s); }, u"@,1", u'B'},
        {"size name", [](const char16_t* s) { return Media::TextTag::matchSize(s); }, u"s1,", u'x'},
        {"position", &Media::TextTag::matchPosition, u"p", u'1'},
        {"comment", &Media::TextTag::matchComment, u"//", u'\n'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = c.head + std::u16string(200000, c.fill);
        EXPECT_FALSE(c.match(text.c_str()));
        // Closed, the same run is one tag of its whole length.
        text += u'>';
        // A comment closes with "//>", so the single sign added above doesn't end it. For the
        // colour case the length is 1 + 200000 + 1 = 200002.
        if (c.match != &Media::TextTag::matchComment) {
            EXPECT_EQ(c.match(text.c_str()).length, std::int32_t(text.size()));
        }
    }
}

}  // namespace
