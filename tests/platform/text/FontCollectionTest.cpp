/*
 * Checks the font collection against installed font files and against a family built by hand. The
 * first test reads four faces from three files, then has fontTools list the names in the same
 * files through a Python child process, so the expected strings come from an independent reader.
 * The collection's wide strings pass through utf8 before they are compared with that output. The
 * second test touches no files: it fills one family in memory and checks which face a request for
 * weight, stretch and style selects.
 */
#include "platform/text/FontCollection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using Platform::Text::FontStyle;

const char* const kCondensedOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Oblique.ttf";
const char* const kBook = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kNoto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// "<id> <language id> <name>" lines of the Windows names 1 and 16, as fontTools reads them.
std::multimap<int, std::pair<int, std::string>> fontToolsNames(const std::string& file, int index)
{
    // The path lands in a Python string inside a double-quoted shell word, so it must hold no
    // quotes, backslashes, dollar signs or backticks; the constants above hold none.
    const std::string command = "/usr/bin/python3 -c \"from fontTools.ttLib import TTFont\n"
                                "for r in TTFont('" + file + "', fontNumber=" + std::to_string(index) + ")['name'].names:\n"
                                "    if r.platformID == 3 and r.nameID in (1, 16): print(r.nameID, r.langID, r.toUnicode())\"";
    std::multimap<int, std::pair<int, std::string>> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        // A pipe that fails to open gives an empty map, and so does a script that prints nothing.
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof(line), pipe)) {
        int id = 0;
        int language = 0;
        int consumed = 0;
        // %n is not counted in sscanf's result, so 2 means both numbers were read. The space
        // before it skips the separator: for "1 1033 DejaVu Sans" consumed is 7, and the name
        // starts there with its inner spaces intact.
        if (std::sscanf(line, "%d %d %n", &id, &language, &consumed) == 2) {
            std::string name(line + consumed);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
                name.pop_back();
            }
            names.emplace(id, std::make_pair(language, name));
        }
    }
    pclose(pipe);
    return names;
}

// Takes each wchar_t as one whole code point, as on Linux, and does not join surrogate pairs.
// U+3042 takes the three-byte branch: 0xE0 | 3, 0x80 | 1, 0x80 | 2, giving E3 81 82.
std::string utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

TEST(FontCollection, FacesGroupByTypographicFamilyWithTheirOwnNames)
{
    const auto collection = Platform::Text::readFontFiles({{kBook, 0}, {kCondensedOblique, 0}, {kNoto, 0}, {kNoto, 1}});
    // The two DejaVu files have to share one family, while the two faces of the Noto collection
    // each form their own.
    ASSERT_EQ(collection->families.size(), 3u);

    // The query is in lower case on purpose: the lookup must find "DejaVu Sans" regardless of
    // case.
    const int dejavu = collection->findFamilyName(L"dejavu sans");
    ASSERT_GE(dejavu, 0);
    const auto& faces = collection->families[dejavu].faces;
    ASSERT_EQ(faces.size(), 2u);
    // Faces keep the order in which the files were passed, so 0 is the book face and 1 the
    // condensed one, whose slant is expected as Italic although its file is named Oblique.
    EXPECT_EQ(faces[1].stretch, 4);
    EXPECT_EQ(faces[1].style, FontStyle::Italic);
    EXPECT_EQ(faces[0].weight, 400);
    EXPECT_EQ(faces[0].stretch, 5);
    EXPECT_EQ(faces[1].toolkitFamily, L"DejaVu Sans");

    // Names as fontTools reads them: the typographic family groups, the older name stays with the face.
    const auto names = fontToolsNames(kCondensedOblique, 0);
    // Guards the find(16) below, which would otherwise dereference end().
    ASSERT_EQ(names.count(16), 1u);
    EXPECT_EQ(utf8(*Platform::Text::findLocaleName(collection->families[dejavu].names, L"en-US")),
              names.find(16)->second.second);
    EXPECT_EQ(utf8(*Platform::Text::findLocaleName(faces[1].win32FamilyNames, L"en-us")), names.find(1)->second.second);

    for (const int index : {0, 1}) {
        const auto noto = fontToolsNames(kNoto, index);
        ASSERT_FALSE(noto.empty());
        const std::string english = noto.find(1)->second.second;
        // Widening byte by byte gives the right string only while this name is pure ASCII.
        const int family = collection->findFamilyName(std::wstring(english.begin(), english.end()));
        ASSERT_GE(family, 0) << english;
        // Every Windows family name of a known language is there under its locale.
        for (const auto& [id, entry] : noto) {
            if (id != 1) {
                continue;
            }
            // A language id outside these three leaves locale null; the assert then stops the test
            // and prints the id.
            const wchar_t* locale = entry.first == 0x409 ? L"en-US" : entry.first == 0x411 ? L"ja-JP"
                                                                    : entry.first == 0x412 ? L"ko-KR" : nullptr;
            ASSERT_TRUE(locale) << entry.first;
            const std::wstring* name = Platform::Text::findLocaleName(collection->families[family].names, locale);
            ASSERT_TRUE(name);
            EXPECT_EQ(utf8(*name), entry.second);
        }
    }
}

TEST(FontCollection, FirstMatchingFontPrefersStretchThenStyleThenWeight)
{
    auto collection = std::make_shared<Platform::Text::FontCollection>();
    Platform::Text::FontFamilyRecord family;
    family.names = {{L"en-US", L"Test"}};
    auto face = [](const char* tag, int weight, FontStyle style, int stretch) {
        Platform::Text::FontFaceRecord record;
        // The file field carries a label instead of a path, so the assertion can tell which face
        // was picked.
        record.file = tag;
        record.weight = weight;
        record.style = style;
        record.stretch = stretch;
        return record;
    };
    family.faces = {face("condensed-bold", 700, FontStyle::Normal, 4), face("regular", 400, FontStyle::Normal, 5),
                    face("oblique", 400, FontStyle::Oblique, 5), face("light", 300, FontStyle::Normal, 5)};
    collection->families.push_back(family);
    struct Case {
        int weight;
        int stretch;
        FontStyle style;
        const char* expected;
    };
    // For 700 at stretch 5 the bold face loses because its stretch is 4, and regular is 300 away
    // against 400 for light. Italic has no exact match, so oblique beats the upright face of the
    // same weight. For 200, light is 100 away and regular 200. For 350 both are 50 away, and the
    // lighter one wins although it comes last in the list.
    for (const Case& c : {Case{700, 5, FontStyle::Normal, "regular"}, Case{700, 4, FontStyle::Normal, "condensed-bold"},
                          Case{400, 5, FontStyle::Italic, "oblique"}, Case{200, 5, FontStyle::Normal, "light"},
                          Case{350, 5, FontStyle::Normal, "light"}}) {
        EXPECT_EQ(Platform::Text::getFirstMatchingFont(collection, 0, c.weight, c.stretch, c.style)->getFace().file,
                  c.expected)
            << c.weight;
    }
}

}  // namespace
