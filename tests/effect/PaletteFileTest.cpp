/*
 * Checks the text form of a 64-entry colour palette in both directions, together with the default
 * colours and the splitting of full palette names. The reading and writing tests go through real
 * files in a scratch folder, and raw byte helpers keep line ends and UTF-8 exact. Both boil an
 * entry down to one short string, so a table row can state colour, alpha and name in a single
 * literal. The default colours and the name splitting are checked in memory.
 */
#include "effect/PaletteDefine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/RGB8.h"
#include "core/Text.h"

namespace {

namespace fs = std::filesystem;

fs::path tempFolder()
{
    const char* base = std::getenv("QV_TEST_TMP");
    // The folder outlives a run, so a test must overwrite what it reads, and "missing.palette"
    // must not be created here.
    const fs::path folder = fs::path(base ? base : fs::temp_directory_path().string()) / "palette-file";
    fs::create_directories(folder);
    return folder;
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    // Binary mode keeps "\n" and "\r\n" as given. The temporary stream closes at the end of the
    // statement, so the bytes are on disk before the reader opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "rrggbb" or "rrggbb|name"; an alpha other than 1 is marked, as the reader never makes one.
std::string describe(const Effect::NamedColor& entry)
{
    std::string text = Media::convertColorToRGB8(entry.color).toString();
    if (entry.color.a != 1.0f) {
        text += " alpha";
    }
    if (!entry.name.empty()) {
        text += "|" + System::wideToUtf8(entry.name);
    }
    return text;
}

TEST(PaletteFileTest, ReaderTakesWhatItCanAndLeavesTheRestOpaqueBlack)
{
    struct Case {
        const char* what;
        std::string text;
        std::map<int, std::string> expected;
    };
    // "+2" counts as 2 and "1x" as 1, while -1 and 64 fall outside 0 to 63. "x" and an empty index
    // must not turn into 0: entry 0 would then be white instead of black.
    const Case cases[] = {
        {"a named colour; an index past 63 ignored", "3=ff0000|red\r\n70=00ff00\r\n", {{3, "ff0000|red"}}},
        {"short colour and a second '=' skipped", "5=fff\r\n5=ff0000=x\r\n", {}},
        {"spaces around the colour; the name unchanged", "5= ff8800 |orange\r\n6=ff8800| a b \r\n",
         {{5, "ff8800|orange"}, {6, "ff8800| a b "}}},
        {"a later line wins, LF only", "0=000000|black\n0=ffffff\n", {{0, "ffffff"}}},
        {"comments, empty lines, CRs at the end, upper-case digits", ";0=ffffff|x\r\n\r\n  7=0a0B0c|Mixed\r\r\n",
         {{7, "0a0b0c|Mixed"}}},
        {"indexes as the standard conversion reads them",
         "-1=ffffff\n64=ffffff\n63=ffffff|last\n+2=ffffff\nx=ffffff\n1x=ffffff|y\n=ffffff\n",
         {{63, "ffffff|last"}, {2, "ffffff"}, {1, "ffffff|y"}}},
        {"colours that are not six digits; parts after a second bar",
         "1=gg0000\n2=ff00\n3=ff000000\n4=\n8=-1ffff\n6=ff0000|a|b\n", {{6, "ff0000|a"}}},
        {"UTF-8 names, the last line without an end", "9=123456|\xE7\xA9\xBA\xE8\x89\xB2", {{9, "123456|\xE7\xA9\xBA\xE8\x89\xB2"}}},
        {"a name holding a CR, which the settings store could not keep", "4=ff0000|a\rb\r\n5=00ff00|a\r|x\n", {}},
        {"an empty file", "", {}},
    };
    const fs::path file = tempFolder() / "read.palette";
    for (const Case& c : cases) {
        writeBytes(file, c.text);
        const auto colors = Effect::PaletteDefine::loadPaletteFile(file.wstring());
        ASSERT_TRUE(colors) << c.what;
        // Walks all 64 entries, so a colour that lands on a wrong index fails as surely as a
        // missing one.
        for (int i = 0; i < 64; ++i) {
            const auto found = c.expected.find(i);
            EXPECT_EQ(describe((*colors)[std::size_t(i)]), found == c.expected.end() ? "000000" : found->second)
                << c.what << ", index " << i;
        }
    }
    // Unreadable: none at all, not 64 black entries.
    EXPECT_FALSE(Effect::PaletteDefine::loadPaletteFile((tempFolder() / "missing.palette").wstring()));
    // On Linux a folder can be opened like a file and fails only when read, so this differs from
    // the missing file above.
    fs::create_directories(tempFolder() / "folder.palette");
    EXPECT_FALSE(Effect::PaletteDefine::loadPaletteFile((tempFolder() / "folder.palette").wstring()));
}

TEST(PaletteFileTest, WriterRoundsClampsDropsAlphaAndKeepsNames)
{
    struct Case {
        Media::ColorF color;
        std::wstring name;
        std::string line;
    };
    // Channels are scaled by 255 and rounded: 0.5 gives 127.5 and so 80, 0.998 gives 254.49 and so
    // fe. 1.2 and -0.3 are clamped to ff and 00.
    const Case cases[] = {
        {{0.5f, 0.25f, 1.0f, 1.0f}, L"", "0=8040ff"},
        {{1.2f, -0.3f, 0.998f, 0.2f}, L"", "0=ff00fe"},
        {{0.0f, 0.0f, 0.0f, 0.0f}, L"空色 sky\\x;", "0=000000|\xE7\xA9\xBA\xE8\x89\xB2 sky\\x;"},
        {{0.1f, 0.75f, 0.502f, 1.0f}, L" padded ", "0=1abf80| padded "},
    };
    const fs::path file = tempFolder() / "write.palette";
    for (const Case& c : cases) {
        Effect::Palette::Colors colors;
        colors[0] = {c.color, c.name};
        colors[63].name = L"last";
        Effect::PaletteDefine::savePaletteFile(file.wstring(), colors);
        const std::string text = readBytes(file);
        EXPECT_EQ(text.substr(0, text.find("\r\n")), c.line);
        // The second line starts right after the first and its two-byte end: for "0=8040ff" at 8 +
        // 2 = 10.
        EXPECT_EQ(text.find("1=000000\r\n"), c.line.size() + 2) << text;
        EXPECT_EQ(text.size() - text.rfind("63=000000|last\r\n"), 16u) << "the last line ends the file";

        // Written and read again: the same channels and names, alpha 1.
        const auto again = Effect::PaletteDefine::loadPaletteFile(file.wstring());
        ASSERT_TRUE(again);
        // Drops the leading "0=". An alpha other than 1 would add " alpha" to the text, so this
        // also covers the rows with alpha 0.2 and 0.
        EXPECT_EQ(describe((*again)[0]), c.line.substr(2));
        EXPECT_EQ((*again)[0].name, c.name);
    }
    // Nothing but the 64 lines: no header, no byte-order mark.
    const std::string text = readBytes(file);
    // The search is tied to position 0, so any byte before the first index fails it.
    EXPECT_EQ(text.rfind("0=", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 64);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 64);
}

TEST(PaletteFileTest, DefaultColorsScaleEachRowByEighths)
{
    // Channel masks of the base colours and the values of the white row.
    const char* masks[] = {"111", "100", "110", "010", "011", "001", "101", "000"};
    const char* names[] = {"white", "red", "yellow", "green", "aqua", "blue", "magenta", "black"};
    // 255 times (8 - column) / 8, rounded: column 1 gives 223.1, which is df, and column 4 gives
    // 127.5, which is 80.
    const char* steps[] = {"ff", "df", "bf", "9f", "80", "60", "40", "20"};
    std::string expected;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // Row 1, column 2 is index 10; with the mask "100" it becomes "10=bf0000".
            expected += std::to_string(row * 8 + column) + "=";
            for (int channel = 0; channel < 3; ++channel) {
                expected += masks[row][channel] == '1' ? steps[column] : "00";
            }
            expected += column == 0 ? std::string("|") + names[row] : "";
            expected += "\r\n";
        }
    }
    Effect::Palette palette(L"default", Effect::Palette::Colors{});
    palette.colors[9].name = L"kept";
    palette.setDefaultColors();
    EXPECT_EQ(palette.colors[9].name, L"kept") << "names other than the first of a row stay";
    palette.colors[9].name.clear();
    EXPECT_EQ(Effect::PaletteDefine::writePaletteText(palette.colors), expected);
    // The text carries no alpha, so it needs a check of its own.
    for (const auto& entry : palette.colors) {
        EXPECT_EQ(entry.color.a, 1.0f);
    }
}

TEST(PaletteFileTest, SplitNameNeedsExactlyOneInnerFullStop)
{
    struct Case {
        const wchar_t* full;
        const wchar_t* displayName;
        const wchar_t* group;
    };
    // A split needs one full stop with text on both sides; otherwise the whole name is displayed
    // and the group is empty.
    const Case cases[] = {
        {L"g.n", L"n", L"g"},     {L"a.b.c", L"a.b.c", L""}, {L"plain", L"plain", L""},
        {L".n", L".n", L""},      {L"g.", L"g.", L""},       {L"色.空", L"空", L"色"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        const auto split = Effect::PaletteDefine::splitName(c.full);
        EXPECT_EQ(split.displayName, c.displayName) << System::wideToUtf8(c.full);
        EXPECT_EQ(split.group, c.group) << System::wideToUtf8(c.full);
    }
}

}  // namespace
