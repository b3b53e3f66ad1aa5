/*
 * Pins how System::IniFile reads, converts, looks up and writes ini text, mostly by writing a
 * small file, loading it and comparing the table. tableOf turns the loaded sections into plain
 * maps, and linesOf picks the captured log lines of one type, so a test can check both the kept
 * data and the warnings for dropped lines. Parameterized tables cover the line rules, the value
 * conversions and the size limits. The later tests tie reader and writer together: what the writer
 * accepts must read back the same, and a refused or abandoned write must leave the old file as it
 * was.
 */
#include "core/IniFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/FileName.h"
#include "core/Log.h"
#include "core/Text.h"
#include "FileText.h"
#include "LogCapture.h"

namespace {

using TestSupport::readText;
using TestSupport::writeText;

namespace fs = std::filesystem;

// The captured lines of one type.
std::vector<LogCapture::Line> linesOf(const LogCapture& log, const std::string& type)
{
    std::vector<LogCapture::Line> found;
    for (const auto& line : log.lines) {
        // Compares the type's name rather than its address, so callers can pass plain text such as
        // "WARN".
        if (line.type->name == type) {
            found.push_back(line);
        }
    }
    return found;
}

// QV_TEST_TMP wins over the system's temporary folder when it is set. The folder is not created
// here.
fs::path tempDir()
{
    const char* dir = std::getenv("QV_TEST_TMP");
    return dir ? fs::path(dir) : fs::temp_directory_path();
}

// The table as plain maps, to compare with expectations.
using Table = std::map<std::string, std::map<std::string, std::string>>;

Table tableOf(const System::IniFile& ini)
{
    Table table;
    for (const auto& [name, section] : ini.getSections()) {
        // Taking the entry before the inner loop keeps a section without keys in the result, as
        // {"Sec", {}}. Both maps are sorted, so the order of sections and keys in a file is not
        // compared.
        auto& keys = table[name];
        for (const auto& [key, value] : section) {
            keys[key] = value.text;
        }
    }
    return table;
}

struct ReaderCase {
    // Serves as the file name and as the test name, so it must be unique and hold just letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    // A std::string, because a case may hold zero bytes. The zero_bytes case passes its length,
    // 44, since a plain literal would end at the first zero. There "k" and "[Se" are what is left
    // of two lines, which gives the two warnings, and z=3 still joins Sec because "[Se" opens no
    // section.
    std::string text;
    Table expected;
    // The exact number of warnings, so a line dropped in silence fails as surely as one warning
    // too many.
    int warnings;
    const char* warningPart;  // a text every warning holds, or null
};

class IniReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(IniReaderTest, ReadsFileByTheLineRules)
{
    const ReaderCase& c = GetParam();
    // Each case gets a file of its own, named after the case.
    const fs::path path = tempDir() / (std::string(c.name) + ".ini");
    writeText(path, c.text);

    // Set up before the load, so that the warnings of the load land in it.
    LogCapture log;
    System::IniFile ini;
    EXPECT_EQ(ini.loadFile(path.wstring()), System::IniFile::LoadResult::Read);
    EXPECT_EQ(tableOf(ini), c.expected);
    const auto warnings = linesOf(log, "WARN");
    EXPECT_EQ(static_cast<int>(warnings.size()), c.warnings);
    for (const auto& warning : warnings) {
        EXPECT_EQ(warning.source, "System::IniFile::loadFile");
        if (c.warningPart) {
            EXPECT_NE(warning.message.find(c.warningPart), std::string::npos) << warning.message;
        }
    }
}

// The reader does not skip this mark: with it in front, "[Sec]" is no header, so a=1 has no
// section either. Both lines are warned about and the table starts at [Next].
const std::string kBom = "\xEF\xBB\xBF";

// Spaces belong to names and values, so "b = 2 " gives the key "b " and the value " 2 ". The first
// equal sign splits a line: "key==v" gives the value "=v", and "=v" has an empty key. A semicolon
// starts a comment just in the first column, so " ;b=2" is a key. A bracket after a space opens no
// section. An empty header is not warned about itself, but the keys after it are dropped with a
// warning. A section named again goes on where it stopped, and of two equal keys the first stays.
INSTANTIATE_TEST_SUITE_P(
    Golden, IniReaderTest,
    testing::Values(
        ReaderCase{"plain", "[Sec]\na=1\nb = 2 \n", {{"Sec", {{"a", "1"}, {"b ", " 2 "}}}}, 0, nullptr},
        ReaderCase{"crlf", "[Sec]\r\na=1\r\n\r\nb=2\r\n", {{"Sec", {{"a", "1"}, {"b", "2"}}}}, 0, nullptr},
        ReaderCase{"no_final_line_end", "[Sec]\na=1\nb=2", {{"Sec", {{"a", "1"}, {"b", "2"}}}}, 0, nullptr},
        ReaderCase{"duplicate", "[Sec]\na=1\na=2\n", {{"Sec", {{"a", "1"}}}}, 1, "(line 3) section=Sec key=a"},
        ReaderCase{"section_again", "[A]\nx=1\n[B]\ny=2\n[A]\nz=3\n",
                   {{"A", {{"x", "1"}, {"z", "3"}}}, {"B", {{"y", "2"}}}}, 0, nullptr},
        ReaderCase{"key_before_header", "x=1\n[Sec]\na=1\n", {{"Sec", {{"a", "1"}}}}, 1, "(line 1)"},
        ReaderCase{"after_empty_header", "[Sec]\na=1\n[]\ny=2\n", {{"Sec", {{"a", "1"}}}}, 1, "(line 4)"},
        ReaderCase{"equal_signs", "[Sec]\nkey==v\nempty=\n=v\n", {{"Sec", {{"key", "=v"}, {"empty", ""}, {"", "v"}}}},
                   0, nullptr},
        ReaderCase{"space_before_bracket", "[Sec]\n [Other]\n", {{"Sec", {}}}, 1, "(line 2)"},
        ReaderCase{"comments", "[Sec]\n;a=1\n ;b=2\n ;c\n", {{"Sec", {{" ;b", "2"}}}}, 1, "(line 4)"},
        ReaderCase{"byte_order_mark", kBom + "[Sec]\na=1\n[Next]\nb=2\n", {{"Next", {{"b", "2"}}}}, 2, nullptr},
        ReaderCase{"header_with_spaces", "[ A b ]\nk=v\n", {{" A b ", {{"k", "v"}}}}, 0, nullptr},
        ReaderCase{"no_equal", "[Sec]\nnothing here\n", {{"Sec", {}}}, 1, "ini file line illegal format."},
        // A zero byte ends its line, and carriage returns before it go as at a line end.
        ReaderCase{"zero_bytes", std::string("[Sec]\nname=ab\r\0\0cd=1\nk\0ey=v\n\0x=2\n[Se\0c]\nz=3\n", 44),
                   {{"Sec", {{"name", "ab"}, {"z", "3"}}}}, 2, "ini file line illegal format."},
        // The writer refuses a carriage return inside a name, so the reader drops
        // its line; the keys under a dropped header join no other section.
        ReaderCase{"carriage_return_in_names", "[Sec]\na\rb=1\nc=2\n[S\rx]\nd=3\n[T]\ne=4\nf=x\ry\n",
                   {{"Sec", {{"c", "2"}}}, {"T", {{"e", "4"}, {"f", "x\ry"}}}}, 3, "ini file line illegal format."}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST(IniFileTest, MergingLoadAddsOnlyWhatIsMissingAndStaysSilent)
{
    const fs::path user = tempDir() / "user.conf";
    const fs::path installed = tempDir() / "installed.conf";
    writeText(user, "[Sec]\na=user\n");
    // The second "b" repeats a key within the merged file itself; it is dropped like "a", but
    // without the warning a plain load would give.
    writeText(installed, "[Sec]\na=installed\nb=installed\nb=again\n[Other]\nc=1\n");

    LogCapture log;
    System::IniFile ini;
    ini.loadFile(user.wstring());
    // The second argument asks for a merge: the table is kept and existing keys win over those of
    // the new file.
    ini.loadFile(installed.wstring(), true);
    EXPECT_EQ(tableOf(ini), (Table{{"Sec", {{"a", "user"}, {"b", "installed"}}}, {"Other", {{"c", "1"}}}}));
    EXPECT_TRUE(linesOf(log, "WARN").empty());
    // The first file stays the one descriptions name.
    EXPECT_EQ(ini.getFilePath(), user.wstring());
    // There is one verbose line per load, and the second reports two sections, Sec and Other.
    const auto verbose = linesOf(log, "VERBOSE");
    ASSERT_EQ(verbose.size(), 2u);
    EXPECT_NE(verbose[1].message.find("(section=2)"), std::string::npos) << verbose[1].message;
}

TEST(IniFileTest, MissingFileClearsTheTableAndRemembersThePath)
{
    LogCapture log;
    System::IniFile ini;
    // Fills the table first, so that the empty table below shows the failed load cleared it.
    ini.loadMemory("[Sec]\na=1\n");
    const fs::path path = tempDir() / "missing.ini";
    EXPECT_EQ(ini.loadFile(path.wstring()), System::IniFile::LoadResult::Missing);
    EXPECT_TRUE(ini.getSections().empty());
    EXPECT_EQ(ini.getFilePath(), path.wstring());
    // A missing file is reported by the result alone, with no log line of any type.
    EXPECT_TRUE(log.lines.empty());
}

TEST(IniFileTest, FolderInPlaceOfTheFileIsUnreadable)
{
    const fs::path path = tempDir() / "folder.ini";
    // Raises nothing when the folder is already there from an earlier run.
    fs::create_directories(path);
    System::IniFile ini;
    EXPECT_EQ(ini.loadFile(path.wstring()), System::IniFile::LoadResult::Unreadable);
    EXPECT_TRUE(ini.getSections().empty());
}

TEST(IniFileTest, LoadMemoryKeepsTableAndReportsLines)
{
    LogCapture log;
    System::IniFile ini;
    ini.loadMemory("[Sec]\na=1\n");
    ini.loadMemory("[Sec]\na=2\nb=3\nbad\n");
    EXPECT_EQ(tableOf(ini), (Table{{"Sec", {{"a", "1"}, {"b", "3"}}}}));
    const auto warnings = linesOf(log, "WARN");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].message, "parameter duplicate key? line=2");
    EXPECT_EQ(warnings[1].message, "illegal format. line=4");
    EXPECT_EQ(warnings[1].source, "System::IniFile::loadMemory");
    // Without a file only the section and key are named.
    EXPECT_EQ(ini.getSection("Sec").findValue("b").getDescription(), L" section=Sec key=b");
}

TEST(IniFileTest, AnsiModeDecodesCp932Lines)
{
    const fs::path path = tempDir() / "old.vnj";
    // セクション, キー = 表 (whose second byte is a backslash in ASCII), and a comment that is not decoded.
    writeText(path, "[\x83\x5a\x83\x4e\x83\x56\x83\x87\x83\x93]\r\n;\x82\r\n\x83\x4c\x81\x5b=\x95\x5c\\\r\n");
    System::IniFile ini;
    // The third argument selects the ANSI decoding and the second keeps the merge off. The table
    // holds UTF-8 afterwards. The 0x5C inside the two-byte character must not be taken for a
    // backslash, while the one after it is a real backslash and stays. The comment line holds a
    // lone lead byte, which would not decode.
    ini.loadFile(path.wstring(), false, true);
    EXPECT_EQ(tableOf(ini), (Table{{"セクション", {{"キー", "表\\"}}}}));
}

// ---------------------------------------------------------------- conversions

struct ConversionCase {
    const char* text;
    // Calls the conversion under test; where a value is expected, the function also checks it,
    // since the test body looks at errors alone.
    std::function<void(const System::IniFile::VALUE&)> convert;
    const char* message;  // null: no error expected
    // The method named under [Place], without the "()" that the test adds; null when no error is
    // expected.
    const char* place;
};

class IniConversionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(IniConversionTest, RaisesTheTableMessageWithPlaceAndNote)
{
    const ConversionCase& c = GetParam();
    const fs::path path = tempDir() / "conversion.ini";
    writeText(path, std::string("[Sec]\n\nkey=") + c.text + "\n");
    System::IniFile ini;
    ini.loadFile(path.wstring());
    const System::IniFile::VALUE& value = ini.getSection("Sec").findValue("key");
    if (c.message == nullptr) {
        EXPECT_NO_THROW(c.convert(value));
        return;
    }
    try {
        c.convert(value);
        FAIL() << "no error for '" << c.text << "'";
    } catch (const std::runtime_error& e) {
        // The whole text is compared, so a change in a heading, a blank line or the order of the
        // parts fails every case that expects an error.
        const std::string expected = std::string(c.message) + "\n\n[Note]\nfile=" + path.string()
                                     + "(line 3) section=Sec key=key\n\n[Place]\n" + c.place + "()";
        EXPECT_EQ(e.what(), expected);
    }
}

using V = System::IniFile::VALUE;
// Without a default, an empty value is an error too, so the message adds "or undefined". With a
// default, an empty value gives that default, and just the wrong format is left to report.
const char* const kIntUndefined = "ini file parameter invalid format(int) or undefined.";
const char* const kInt = "ini file parameter invalid format(int).";

// Numbers may have leading spaces and trailing text: " 42xyz" gives 42 and "1e2px" gives 100. A
// value out of range raises instead of being clamped, as with 99999999999 and 1e999, and "inf" is
// refused as well. toBool goes by the number, so "2" is true while "yes" raises the int message. A
// byte that is not valid UTF-8 does not raise; it becomes U+FFFD. A default does not hide bad
// text: "abc" raises even with one.
INSTANTIATE_TEST_SUITE_P(
    Table, IniConversionTest,
    testing::Values(
        ConversionCase{"", [](const V& v) { v.toInt(); }, kIntUndefined, "System::IniFile::VALUE::toInt"},
        ConversionCase{"abc", [](const V& v) { v.toInt(); }, kIntUndefined, "System::IniFile::VALUE::toInt"},
        ConversionCase{"abc", [](const V& v) { v.toInt(5); }, kInt, "System::IniFile::VALUE::toInt"},
        ConversionCase{"99999999999", [](const V& v) { v.toInt(5); }, kInt, "System::IniFile::VALUE::toInt"},
        ConversionCase{"", [](const V& v) { EXPECT_EQ(v.toInt(5), 5); }, nullptr, nullptr},
        ConversionCase{" 42xyz", [](const V& v) { EXPECT_EQ(v.toInt(), 42); }, nullptr, nullptr},
        ConversionCase{"-7", [](const V& v) { EXPECT_EQ(v.toInt(5), -7); }, nullptr, nullptr},
        ConversionCase{"", [](const V& v) { v.toFloat(); }, "ini file parameter invalid format(float) or undefined.",
                       "System::IniFile::VALUE::toFloat"},
        ConversionCase{"x1", [](const V& v) { v.toFloat(1.0f); }, "ini file parameter invalid format(float).",
                       "System::IniFile::VALUE::toFloat"},
        ConversionCase{"inf", [](const V& v) { v.toFloat(1.0f); }, "ini file parameter invalid format(float).",
                       "System::IniFile::VALUE::toFloat"},
        ConversionCase{"1e2px", [](const V& v) { EXPECT_EQ(v.toFloat(), 100.0f); }, nullptr, nullptr},
        ConversionCase{"", [](const V& v) { EXPECT_EQ(v.toFloat(2.5f), 2.5f); }, nullptr, nullptr},
        ConversionCase{"", [](const V& v) { v.toDouble(); }, "ini file parameter invalid format(double) or undefined.",
                       "System::IniFile::VALUE::toDouble"},
        ConversionCase{"-", [](const V& v) { v.toDouble(0.0); }, "ini file parameter invalid format(double).",
                       "System::IniFile::VALUE::toDouble"},
        ConversionCase{"1e999", [](const V& v) { v.toDouble(0.0); }, "ini file parameter invalid format(double).",
                       "System::IniFile::VALUE::toDouble"},
        ConversionCase{" .5,", [](const V& v) { EXPECT_EQ(v.toDouble(), 0.5); }, nullptr, nullptr},
        ConversionCase{"", [](const V& v) { v.toString(); }, "ini file parameter invalid format(UTF8) or undefined.",
                       "System::IniFile::VALUE::toString"},
        ConversionCase{"", [](const V& v) { EXPECT_EQ(v.toString(L"d"), L"d"); }, nullptr, nullptr},
        ConversionCase{"a\xFF", [](const V& v) { EXPECT_EQ(v.toString(), L"a\uFFFD"); }, nullptr, nullptr},
        ConversionCase{"日本", [](const V& v) { EXPECT_EQ(v.toString(L"d"), L"日本"); }, nullptr, nullptr},
        ConversionCase{"yes", [](const V& v) { v.toBool(false); }, kInt, "System::IniFile::VALUE::toBool"},
        ConversionCase{"2", [](const V& v) { EXPECT_TRUE(v.toBool(false)); }, nullptr, nullptr},
        ConversionCase{"0", [](const V& v) { EXPECT_FALSE(v.toBool(true)); }, nullptr, nullptr},
        ConversionCase{"", [](const V& v) { EXPECT_TRUE(v.toBool(true)); }, nullptr, nullptr},
        ConversionCase{"", [](const V& v) { v.toRGBA(); }, "ini file parameter invalid format(RGB) or undefined.",
                       "System::IniFile::VALUE::toRGBA"},
        ConversionCase{"12345", [](const V& v) { v.toRGBA(); }, "ini file parameter invalid format(RGB) or undefined.",
                       "System::IniFile::VALUE::toRGBA"},
        ConversionCase{"zzzzzz", [](const V& v) { v.toRGBA(Media::ColorF{}); }, "ini file parameter invalid format(RGB).",
                       "System::IniFile::VALUE::toRGBA"},
        ConversionCase{" ff800080 ",
                       [](const V& v) {
                           // The surrounding spaces are skipped and the pairs are read as red,
                           // green, blue, alpha: ff is 255/255, 80 is 128/255, 00 is 0 and the
                           // last 80 is the alpha.
                           const Media::ColorF c = v.toRGBA();
                           EXPECT_FLOAT_EQ(c.r, 1.0f);
                           EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
                           EXPECT_FLOAT_EQ(c.b, 0.0f);
                           EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
                       },
                       nullptr, nullptr},
        ConversionCase{"", [](const V& v) { EXPECT_FLOAT_EQ(v.toRGBA(Media::ColorF{1, 1, 1, 1}).a, 1.0f); }, nullptr,
                       nullptr}));

TEST(IniFileTest, NumbersIgnoreTheLocale)
{
    // A comma locale must not change how "0.5" reads.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string.
    const std::string saved = previous ? previous : "C";
    // A system without this locale skips the test; nothing has to be restored then, as a failed
    // setlocale changes nothing.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no de_DE locale";
    }
    System::IniFile ini;
    ini.loadMemory("[S]\nv=0.5\n");
    // A conversion that followed this locale would expect a comma, stop at the point and give 0.
    const double value = ini.getSection("S").findValue("v").toDouble();
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(value, 0.5);
}

TEST(IniFileTest, SplitPiecesNameTheWholeKey)
{
    const fs::path path = tempDir() / "split.ini";
    // Two separators in a row give an empty piece between them, so "1,,x" splits into "1", "" and
    // "x".
    writeText(path, "[Sec]\nlist=1,,x\nempty=\n");
    System::IniFile ini;
    ini.loadFile(path.wstring());
    const auto pieces = ini.getSection("Sec").findValue("list").split(",");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text, "1");
    EXPECT_EQ(pieces[1].text, "");
    EXPECT_EQ(pieces[2].text, "x");
    // An empty piece acts like an empty value and takes the default.
    EXPECT_EQ(pieces[1].toInt(9), 9);
    try {
        pieces[2].toInt(0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("file=" + path.string() + "(line 2) section=Sec key=list"),
                  std::string::npos)
            << e.what();
    }
    // An empty value still gives one empty piece, so a caller gets at least that one here.
    EXPECT_EQ(ini.getSection("Sec").findValue("empty").split(",").size(), 1u);
    // Each character of the argument is a separator by itself. Taken as one string, ",/" does not
    // occur in the value and would leave a single piece.
    EXPECT_EQ(ini.getSection("Sec").findValue("list").split(",/").size(), 3u);
}

TEST(IniFileTest, LookupsOfMissingSectionsAndKeys)
{
    System::IniFile ini;
    ini.loadMemory("[Effect.0]\na=1\n");
    EXPECT_TRUE(ini.hasSection("Effect.0"));
    // The name and the number are joined with a point, so this finds the section "Effect.0".
    EXPECT_EQ(ini.getNumberedSection("Effect", 0).findValue("a").text, "1");

    // Looking up a missing section raises nothing and gives an empty one without a name.
    const auto missing = ini.getSection("Nope");
    EXPECT_EQ(missing.name(), "");
    EXPECT_TRUE(missing.map().empty());
    // The null owner tells a missing key from one that is present but empty.
    EXPECT_EQ(missing.findValue("a").owner, nullptr);
    try {
        // On a section, getValue raises for a missing key, unlike getValue on the IniFile, which
        // creates it.
        ini.getSection("Effect.0").getValue("b");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "ini file parameter undefined.\n\n[Note]\n section=Effect.0 key=b\n\n[Place]\n"
                  "System::IniFile::SectionRef::getValue()");
    }
    // The lookup above must not have added the section.
    EXPECT_FALSE(ini.hasSection("Nope"));
    // The shared empty section stays empty.
    EXPECT_TRUE(ini.getSection("Other").map().empty());
}

TEST(IniFileTest, SaveThenLoadGivesTheSameTable)
{
    const fs::path path = tempDir() / "roundtrip.ini";
    System::IniFile ini;
    // Covers what a writer could lose: spaces around a name and a value, an empty value, text
    // beyond ASCII, a section without keys, and a value that is itself an equal sign.
    ini.loadMemory("[A]\nk=v\nspace = x \nempty=\nutf=日本語\n[B]\n[C]\neq==\n");
    ini.getValue("D", "new");  // created by a lookup, saved as empty
    ini.saveFile(path.wstring());

    const std::string bytes = readText(path);
    // A section without keys is still written, and lines end in a carriage return and a line feed.
    EXPECT_NE(bytes.find("[B]\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("space = x \r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);

    System::IniFile back;
    back.loadFile(path.wstring());
    EXPECT_EQ(tableOf(back), tableOf(ini));
    // The key comes back present but empty, so the default applies.
    EXPECT_EQ(back.getSection("D").findValue("new").toInt(3), 3);
}

// Whatever a file holds, what was read from it can be written and reads back the
// same: every byte but a line feed at the start, inside and at the end of a
// section name, a key and a value; each line dropped names its file and line.
TEST(IniFileTest, EveryByteInNamesAndValuesReadsBackAsWritten)
{
    const fs::path path = tempDir() / "bytes.ini";
    const fs::path saved = tempDir() / "bytes-saved.ini";
    for (int code = 0; code < 256; ++code) {
        // A line feed ends the line wherever it stands, so it cannot be part of a name or a value.
        if (code == '\n') {
            continue;
        }
        SCOPED_TRACE(code);
        // Built with a length, so that code 0 gives a string of one zero byte and not an empty
        // one.
        const std::string c(1, static_cast<char>(code));
        std::string text = "[Base]\n";
        // Puts the byte first, in the middle and last, since brackets, semicolons and carriage
        // returns matter by position.
        for (const std::string& name : {c + "s", "s" + c + "s", "s" + c}) {
            text += "[" + name + "]\nk=v\n";
        }
        text += "[Keys]\n";
        for (const std::string& key : {c + "k", "k" + c + "k", "k" + c}) {
            text += key + "=v\n";
        }
        for (const std::string& value : {c + "v", "v" + c + "v", "v" + c}) {
            // The key repeats the byte as well. For the equal sign the first line is "k=v==v",
            // which reads as the key "k" with the value "v==v".
            text += "k" + value + "=" + value + "\n";
        }
        writeText(path, text);
        LogCapture log;
        System::IniFile ini;
        ini.loadFile(path.wstring());
        // Some bytes make the reader drop lines, so the number of warnings is left open; each one
        // must still name the file and line.
        for (const auto& warning : linesOf(log, "WARN")) {
            EXPECT_NE(warning.message.find(path.string() + "(line "), std::string::npos) << warning.message;
        }
        // The reader must keep nothing the writer refuses, or a file could be loaded and then not
        // saved.
        ASSERT_NO_THROW(ini.saveFile(saved.wstring()));
        System::IniFile back;
        back.loadFile(saved.wstring());
        // Compared with the first load and not with the text, because lines dropped there are
        // allowed to be gone.
        EXPECT_EQ(tableOf(back), tableOf(ini));
    }
}

TEST(IniFileTest, WritesBackAtDestructionOnlyWhenModified)
{
    const fs::path path = tempDir() / "store.ini";
    // A file left by an earlier run would make the check for its absence fail.
    fs::remove(path);
    {
        System::IniFile ini;
        ini.loadFile(path.wstring());
        // Creates the section and the key, but a changed text does not set the modified flag, so
        // the end of this block writes nothing.
        ini.getValue("S", "k").text = "1";
    }
    EXPECT_FALSE(fs::exists(path));
    {
        System::IniFile ini;
        ini.loadFile(path.wstring());
        // The caller sets the flag. The write then happens in the destructor, to the path loadFile
        // kept although the file was missing.
        ini.modified = true;
        ini.getValue("S", "k").text = "1";
    }
    System::IniFile back;
    back.loadFile(path.wstring());
    EXPECT_EQ(tableOf(back), (Table{{"S", {{"k", "1"}}}}));
}

TEST(IniFileTest, FailedWriteAtDestructionIsLoggedNotRaised)
{
    // Neither folder exists, so the write at the end of the block below has to fail.
    const fs::path folder = tempDir() / "no" / "such";
    LogCapture log;
    {
        System::IniFile ini;
        ini.loadFile((folder / "store.ini").wstring());
        ini.modified = true;
        // An exception leaving the destructor would end the process, so the failure must show up
        // as an ERROR line in the log.
        ini.getValue("S", "k").text = "1";
    }
    // The failed write must not have created the folder on the way.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(linesOf(log, "ERROR").empty());
}

TEST(IniFileTest, WriterKeepsTheOldFileWhenAnErrorIsOnItsWay)
{
    const fs::path path = tempDir() / "writer.ini";
    writeText(path, "[Old]\nk=1\r\n");
    try {
        // The exception below destroys this writer before finish is called, so what it was given
        // must not reach the target.
        System::IniFile::Save writer(path.wstring());
        writer.writeSection("New");
        writer.writeValue("key", std::wstring(L"値"));
        throw std::runtime_error("caller failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readText(path), "[Old]\nk=1\r\n");
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        // A name with this beginning and further text would be a partly written file left beside
        // the target.
        EXPECT_EQ(entry.path().filename().string().find("writer.ini."), std::string::npos) << entry.path();
    }

    {
        System::IniFile::Save writer(path.wstring());
        writer.writeSection("New");
        writer.writeValue("key", std::wstring(L"値"));
        // Takes the std::string overload; the std::wstring one above must come out as UTF-8.
        writer.writeValue("n", std::string("12"));
        // finish makes the new content take the place of the old file.
        writer.finish();
    }
    EXPECT_EQ(readText(path), "[New]\r\nkey=値\r\nn=12\r\n");
}


// A writer into memory gives the bytes a file writer gives, past its write buffer too,
// refuses the same values, and leaves no file behind.
TEST(IniFileTest, WriterIntoMemoryMatchesTheFile)
{
    const fs::path folder = tempDir() / "memory";
    // Starts from an empty folder, so that the count of one entry below means the file writer's
    // result and nothing else.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Both writers get the same calls, finish included, so a difference in the results can come
    // just from where the bytes go.
    const auto write = [](System::IniFile::Save& writer) {
        // An entry takes 33 bytes plus twice the digits of i, as the five characters are 15 bytes
        // in UTF-8. The 30000 entries with five digits alone give 1290000 bytes, more than the
        // 1048576 checked below.
        for (int i = 0; i < 40000; ++i) {
            writer.writeSection("Section." + std::to_string(i));
            writer.writeValue("key", std::wstring(L"値の文字列") + std::to_wstring(i));
        }
        writer.finish();
    };
    {
        System::IniFile::Save writer((folder / "file.ini").wstring());
        write(writer);
    }
    std::string text;
    {
        System::IniFile::Save writer(text);
        write(writer);
    }
    EXPECT_GT(text.size(), std::size_t(1) << 20);
    EXPECT_EQ(text, readText(folder / "file.ini"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    std::string refused;
    System::IniFile::Save writer(refused);
    // The line feed is refused by writeValue itself, without waiting for finish.
    EXPECT_THROW(writer.writeValue("k", std::string("a\nb")), std::runtime_error);
}

// What the writer takes must read back the same; what cannot is refused and the
// old file stays.
TEST(IniFileTest, WriterRefusesNamesAndValuesThatWouldNotReadBack)
{
    const fs::path path = tempDir() / "refused.ini";
    struct Case {
        const char* name;
        std::string section;
        std::string key;
        // A std::string, like the section and the value, so that a case can hold a zero byte by
        // giving its length.
        std::string value;
        bool refused;
    };
    // Refused are a line feed, a carriage return or a zero byte in a name, an equal sign in a key,
    // an empty section name, and in a value a line feed, a zero byte or a carriage return at its
    // end. A word is eight bytes: in "abcdefg\nhij" the line feed is the last byte of the first
    // word, and in "abcdefghijk\0" the zero at index 11 lies in the tail. One key literal is split
    // after "\x01" because the escape would otherwise take in the letters a to f.
    const Case cases[] = {
        {"plain", "S", "k", "v", false},
        {"carriage return inside a value", "S", "k", "a\rb", false},
        {"empty key", "S", "", "v", false},
        {"value ending in carriage return", "S", "k", "a\r", true},
        {"line feed in a value", "S", "k", "a\nb=c", true},
        {"zero byte in a value", "S", "k", std::string("a\0b", 3), true},
        {"line feed in a key", "S", "k\nx", "v", true},
        {"carriage return in a key", "S", "k\r", "v", true},
        {"equal sign in a key", "S", "k=x", "v", true},
        {"zero byte in a key", "S", std::string("k\0x", 3), "v", true},
        {"line feed in a section", "S\n[T]", "k", "v", true},
        {"zero byte in a section", std::string("S\0T", 3), "k", "v", true},
        {"empty section", "", "k", "v", true},
        // Long names and values are scanned a word at a time: refused bytes in every part of
        // a word and in the tail after the last whole word, and their neighbours taken.
        {"line feed in a value's eighth byte", "S", "k", "abcdefg\nhij", true},
        {"line feed in a long value's second word", "S", "k", "abcdefghij\nklmnop", true},
        {"zero byte in a long value's tail", "S", "k", std::string("abcdefghijk\0", 12), true},
        {"long value ending in carriage return", "S", "k", "abcdefghijklmnop\r", true},
        {"long value with a carriage return and an equal sign", "S", "k", "abcdefgh\rij=klmnop", false},
        {"long value of the refused bytes' neighbours", "S", "k", "\x0b\x0c\x0e\x01\x7f\x09\x3c\x3e\x0b\x0e", false},
        {"long UTF-8 value", "S", "k", "値の文字列値の文字列", false},
        {"equal sign in a long key's second word", "S", "abcdefghij=k", "v", true},
        {"carriage return in a long key's first word", "S", "abcdef\rgh1234", "v", true},
        {"zero byte in a long key's first word", "S", std::string("abc\0defghijk", 12), "v", true},
        {"long key of the refused bytes' neighbours", "S", "\x0b\x0e\x3c\x3e\x01" "abcdefgh", "v", false},
        {"line feed in a long section's second word", "Section123\n[T]", "k", "v", true},
        {"carriage return in a long section's tail", "Section12345678\r", "k", "v", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because an accepted case replaces the file.
        writeText(path, "[Old]\r\nk=1\r\n");
        System::IniFile ini;
        // The table takes any name or value; the refusal comes when it is saved.
        ini.getValue(c.section, c.key).text = c.value;
        if (c.refused) {
            EXPECT_THROW(ini.saveFile(path.wstring()), std::runtime_error);
            EXPECT_EQ(readText(path), "[Old]\r\nk=1\r\n");
            // A refused save must also leave no partly written file beside the target.
            for (const auto& entry : fs::directory_iterator(path.parent_path())) {
                EXPECT_EQ(entry.path().filename().string().find("refused.ini."), std::string::npos) << entry.path();
            }
        } else {
            ini.saveFile(path.wstring());
            System::IniFile back;
            back.loadFile(path.wstring());
            EXPECT_EQ(tableOf(back), tableOf(ini));
        }
    }
}

TEST(IniFileTest, ErrorsNameSectionAndKeyOfEveryKindOfValue)
{
    const fs::path path = tempDir() / "names.ini";
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += "[s" + std::to_string(i) + "]\nk=1\n";
    }
    text += "[bad]\nlayer=x\n";
    writeText(path, text);
    System::IniFile ini;
    ini.loadFile(path.wstring());
    const std::wstring loaded = ini.getSection("bad").findValue("layer").getDescription();
    EXPECT_NE(loaded.find(L"(line 202) section=bad key=layer"), std::wstring::npos) << System::wideToUtf8(loaded);
    // A value made by a lookup was read from no line, yet its description must still name section
    // and key.
    ini.getValue("made", "here").text = "x";
    const std::wstring made = ini.getSection("made").findValue("here").getDescription();
    EXPECT_NE(made.find(L" section=made key=here"), std::wstring::npos) << System::wideToUtf8(made);
    const auto pieces = ini.getSection("bad").findValue("layer").split(",");
    // Pieces of a split carry the section and key of the value they were cut from.
    EXPECT_NE(pieces.at(0).getDescription().find(L"section=bad key=layer"), std::wstring::npos);
}

struct LimitCase {
    const char* name;
    // The byte limit comes first and the section limit second; zero means no limit.
    System::IniFile::Limits limits;
    System::IniFile::LoadResult expected;
};

class IniLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(IniLimitTest, FilesOverTheLimitsAreRefusedAndKeepNothing)
{
    const LimitCase& c = GetParam();
    const fs::path path = tempDir() / "limits.ini";
    // Each section takes 8 bytes, 4 for the header line and 4 for the key line, which gives 24.
    writeText(path, "[a]\nk=1\n[b]\nk=2\n[c]\nk=3\n");  // 24 bytes, 3 sections
    LogCapture log;
    System::IniFile ini;
    // Set before loadFile, which is where the limits take effect.
    ini.limits = c.limits;
    EXPECT_EQ(ini.loadFile(path.wstring()), c.expected);
    if (c.expected == System::IniFile::LoadResult::Read) {
        EXPECT_EQ(ini.getSections().size(), 3u);
        EXPECT_TRUE(linesOf(log, "WARN").empty());
    } else {
        // Nothing is kept from a refused file, not even the sections that were within the limit.
        EXPECT_TRUE(ini.getSections().empty());
        ASSERT_EQ(linesOf(log, "WARN").size(), 1u);
        EXPECT_NE(linesOf(log, "WARN")[0].message.find("too large"), std::string::npos);
    }
}

// A limit is the largest size still accepted: 24 bytes pass a limit of 24 and fail one of 23, and
// three sections pass 3 and fail 2.
INSTANTIATE_TEST_SUITE_P(Limits, IniLimitTest, testing::Values(
    LimitCase{"none", {0, 0}, System::IniFile::LoadResult::Read},
    LimitCase{"bytesJustEnough", {24, 0}, System::IniFile::LoadResult::Read},
    LimitCase{"bytesOneShort", {23, 0}, System::IniFile::LoadResult::TooLarge},
    LimitCase{"sectionsJustEnough", {0, 3}, System::IniFile::LoadResult::Read},
    LimitCase{"sectionsOneShort", {0, 2}, System::IniFile::LoadResult::TooLarge}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST(IniFileTest, RefusedMergeKeepsTheTableReadBefore)
{
    const fs::path first = tempDir() / "first.ini";
    const fs::path second = tempDir() / "second.ini";
    writeText(first, "[a]\nk=1\n");
    writeText(second, "[b]\nk=2\n[c]\nk=3\n");
    System::IniFile ini;
    ini.loadFile(first.wstring());
    // The second file has just two sections itself, but with "a" the merged table would have
    // three, so the limit counts the whole table.
    ini.limits.sections = 2;
    EXPECT_EQ(ini.loadFile(second.wstring(), true), System::IniFile::LoadResult::TooLarge);
    // A refused plain load leaves an empty table; a refused merge must keep what was there before.
    EXPECT_TRUE(ini.hasSection("a"));
}

TEST(IniFileTest, WriterRaisesWhenTheFileCannotBeCreated)
{
    // The folder must not exist: the writer does not create it, and the failure comes from the
    // constructor, before a value could be written.
    const fs::path path = tempDir() / "missing-folder" / "x.ini";
    EXPECT_THROW(System::IniFile::Save writer(path.wstring()), std::runtime_error);
}

}  // namespace
