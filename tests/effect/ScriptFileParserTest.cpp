#include "effect/script/ScriptFileParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Text.h"
#include "platform/os/PosixFile.h"

namespace {

using Effect::ScriptEntry;
using Effect::ScriptFileParser;

std::string describe(const std::vector<ScriptEntry>& entries)
{
    std::string text;
    for (const auto& [name, body] : entries) {
        text += "<" + System::wideToUtf8(name) + ">" + body;
    }
    return text;
}

TEST(ScriptFileParserTest, SplitsAtLinesBeginningWithAnAt)
{
    struct Case {
        const char* text;
        const wchar_t* baseName;
        const char* expected;
    };
    const Case cases[] = {
        // Text before the first script belongs to none; line ends stay in the text.
        {"lead\r\n@One\r\na=1\r\n@Two\nb=2\n", L"", "<One>a=1\r\n<Two>b=2\n"},
        // Two start lines in a row: the first script is empty.
        {"@A\r\n@B\r\nx\r\n", L"", "<A><B>x\r\n"},
        // A start line without a name drops its script.
        {"@ \r\nlost\r\n@Kept\r\nk\r\n@\r\nlost too", L"", "<Kept>k\r\n"},
        // "@" after blanks or inside a line starts nothing; names lose blanks at both ends.
        {"@  Name  \r\n  @no\r\nx@y\r\n", L"", "<Name>  @no\r\nx@y\r\n"},
        // CR alone ends a line; the last script runs to the end of the file.
        {"@R\rline\r@S\rend", L"", "<R>line\r<S>end"},
        // In a pack file each name carries the base name.
        {"@Blur\r\nb\r\n@Glow\r\ng\r\n", L"@pack", "<Blur@pack>b\r\n<Glow@pack>g\r\n"},
        // A byte-order mark stands before the first "@": that script is lost.
        {"\xEF\xBB\xBF@First\r\nf\r\n@Second\r\ns\r\n", L"", "<Second>s\r\n"},
        {"@名前\r\n本文\r\n", L"", "<名前>本文\r\n"},
        {"no scripts here\r\n", L"", ""},
    };
    for (const Case& c : cases) {
        std::vector<ScriptEntry> entries;
        ScriptFileParser::splitScripts(c.text, c.baseName, entries);
        EXPECT_EQ(describe(entries), c.expected) << c.text;
    }
}

class ScriptFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        const char* tmp = std::getenv("QV_TEST_TMP");
        folder = std::filesystem::path(tmp ? tmp : "/tmp") / ("scripts" + std::to_string(counter++));
        std::filesystem::create_directories(folder);
        System::Log::handler = [this](const System::Log::Type* type, const char* source, const char* message) {
            if (type == &System::Log::WARN) {
                warnings.push_back(std::string(source) + ": " + message);
            }
        };
    }
    void TearDown() override { System::Log::handler = System::Log::discardLine; }

    std::wstring write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return Platform::Os::fromFileSystemPath(folder / name);
    }

    std::filesystem::path folder;
    std::vector<std::string> warnings;
};

TEST_F(ScriptFileTest, ASingleFileIsOneScriptNamedAfterTheFile)
{
    const auto entries = ScriptFileParser::loadScriptFile(write("揺れ.anm2", "@not a start\r\nobj.ox=1\r\n"), false,
                                                          false);
    EXPECT_EQ(describe(entries), "<揺れ>@not a start\r\nobj.ox=1\r\n");
    // The mark stays at the start of a single script.
    EXPECT_EQ(describe(ScriptFileParser::loadScriptFile(write("m.obj2", "\xEF\xBB\xBFx"), false, false)),
              "<m>\xEF\xBB\xBFx");
}

TEST_F(ScriptFileTest, PackAndCombinedFilesHoldSeveralScripts)
{
    const std::string text = "@A\r\na\r\n@B\r\nb\r\n";
    EXPECT_EQ(describe(ScriptFileParser::loadScriptFile(write("@pack.anm2", text), false, false)),
              "<A@pack>a\r\n<B@pack>b\r\n");
    EXPECT_EQ(describe(ScriptFileParser::loadScriptFile(write("script.anm2", text), false, true)),
              "<A>a\r\n<B>b\r\n");
}

TEST_F(ScriptFileTest, OlderFilesAreReadAsCp932)
{
    // "@ぼかし" and "表示" in CP932.
    const std::string bytes = "@\x82\xDA\x82\xA9\x82\xB5\r\n-- \x95\x5C\x8E\xA6\r\n";
    EXPECT_EQ(describe(ScriptFileParser::loadScriptFile(write("@older.anm", bytes), true, false)),
              "<ぼかし@older>-- 表示\r\n");
}

TEST_F(ScriptFileTest, AMissingFileGivesNothingAndAWarning)
{
    EXPECT_TRUE(ScriptFileParser::loadScriptFile((folder / "none.obj2").wstring(), false, false).empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Effect::ScriptFileParser::loadScriptFile: script file load faild.\n", 0), 0u);
    EXPECT_NE(warnings[0].find("failed to open file."), std::string::npos);
}

// Exit status and standard output of a command.
std::pair<int, std::string> run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, output};
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    return {pclose(pipe), output};
}

TEST_F(ScriptFileTest, OlderTextMatchesIconv)
{
    const char* const texts[] = {
        // Kana and kanji, half-width kana, a circled digit, the wave dash and an IBM extension.
        "-- \x82\xDA\x82\xA9\x82\xB5 \x95\x5C\x8E\xA6\r\n",
        "-- \xB1\xB2\xB3 \x87\x40 \x81\x60 \xFB\xFC\r\n",
        "obj.ox = 1 -- \x81\x5C\x81\x61\x81\x7C\n",
        "plain ASCII\r",
    };
    int index = 0;
    for (const char* text : texts) {
        const std::string name = "older" + std::to_string(index++) + ".anm";
        const std::wstring path = write(name, text);
        const auto entries = ScriptFileParser::loadScriptFile(path, true, false);
        ASSERT_EQ(entries.size(), 1u) << text;
        const auto [status, converted] = run("iconv -f CP932 -t UTF-8 '" + (folder / name).string() + "'");
        ASSERT_EQ(status, 0) << text;
        EXPECT_EQ(entries[0].second, converted) << text;
    }
}

TEST_F(ScriptFileTest, EverySplitScriptIsLuaOfItsOwn)
{
    // Each script compiles alone; the whole file, with its start lines, does not.
    const std::string text = "-- lead\r\n@First\r\n--track0:A,0,1,0\r\nobj.ox = obj.track0\r\n"
                             "@Second\nlocal t = {1,2}\nobj.oy = t[2]\n"
                             "@Third\rif obj.time > 1 then obj.alpha = 0.5 end\r"
                             "@Empty\r\n@Last\r\nreturn";
    const std::wstring path = write("@lua.anm2", text);
    const auto entries = ScriptFileParser::loadScriptFile(path, false, false);
    ASSERT_EQ(entries.size(), 5u);
    int index = 0;
    for (const auto& [name, body] : entries) {
        const std::filesystem::path chunk = folder / ("chunk" + std::to_string(index++) + ".lua");
        std::ofstream(chunk, std::ios::binary) << body;
        const auto [status, listing] = run("luajit -bl '" + chunk.string() + "' 2>&1");
        EXPECT_EQ(status, 0) << System::wideToUtf8(name) << ": " << listing;
    }
    const auto [status, listing] = run("luajit -bl '" + (folder / "@lua.anm2").string() + "' 2>&1");
    EXPECT_NE(status, 0) << listing;
}

}  // namespace
