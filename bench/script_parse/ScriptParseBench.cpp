// Goals, on a generated combined file of 1,000 scripts with 20 directive lines each
// (about 1 MB):
// - splitting it and reading every header into items takes at most 3x the time of
//   reading the same file, splitting it into lines and cutting each "--" line at
//   ':' and ',' into wide texts and numbers (std::from_chars), in the same run;
// - a copy (shareResource) of a 20-item script takes at most 0.2x the time of
//   reading that script's header once.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/Timing.h"
#include "core/FileName.h"
#include "core/Text.h"
#include "effect/script/ScriptFileParser.h"
#include "effect/script/ScriptFilter.h"

namespace {

using Clock = Bench::Clock;
using Bench::seconds;
constexpr int kScripts = 1000;
// Each side keeps its fastest round, which drops rounds slowed by other load.
constexpr int kRounds = 5;
// One header or one copy is too short to time alone, so this many are timed together and the sum
// is divided.
constexpr int kCopies = 2000;
constexpr double kParseGoal = 3.0;
constexpr double kCopyGoal = 0.2;

// Builds 20 directive lines and one line of code: 8 tracks, 3 checks, 2 colours, 3 values, and one
// each of select, text, file and group. The pass condition in main counts on 20 items per script,
// so a directive added or removed here must be matched there.
std::string header()
{
    std::string text;
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        text += "--track@t" + n + ":Horizontal track " + n + ",-1000,1000," + n + ",0.01,px,0.5\r\n";
    }
    for (int i = 0; i < 3; ++i) {
        text += "--check@c" + std::to_string(i) + ":Show the check box " + std::to_string(i) + ",true\r\n";
    }
    text += "--color@k0:Colour,ff8000\r\n--color@k1:Second colour,nil\r\n";
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        text += "--value@v" + n + ":Point values " + n + ",{10.5,20.25,30,40,50,60}\r\n";
    }
    // The doubled backslash puts a backslash and the letter n in the file, not a line break, so
    // the text directive stays on one line.
    text += "--select@m:Mode=1,First=0,Second=1,Third=2\r\n--text@s:Text,first line\\nsecond line\r\n";
    text += "--file@f:File\r\n--group:Group,true\r\n";
    text += "obj.ox = obj.ox + t0\r\n";
    return text;
}

// The baseline: read, split into lines, cut "--" lines into wide texts and numbers.
std::size_t readSplitCut(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t fields = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        // Stops at either character of a CR LF pair; the loop at the bottom then skips the whole
        // run, blank lines included.
        std::size_t end = text.find_first_of("\r\n", position);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (text.compare(position, 2, "--") == 0) {
            std::size_t field = text.find(':', position);
            // The search for ':' runs past the line, so a colon found in a later line counts as
            // none. The field then starts at the line's end and nothing is cut.
            field = field == std::string::npos || field > end ? end : field + 1;
            while (field < end) {
                std::size_t next = text.find(',', field);
                if (next == std::string::npos || next > end) {
                    next = end;
                }
                const std::wstring wide = System::utf8ToWide(text.substr(field, next - field));
                double number = 0.0;
                // On text that is no number, from_chars leaves the value at 0.0, so a name needs
                // no separate test.
                std::from_chars(text.data() + field, text.data() + next, number);
                // Adds the length of the text, plus 1 for a nonzero number: "Horizontal track 0"
                // gives 18 and "-1000" gives 6. The printed total makes the result of the cutting
                // used.
                fields += wide.size() + (number != 0.0);
                // After the last field this lands beyond the line's end, which ends the loop.
                field = next + 1;
            }
        }
        position = end;
        while (position < text.size() && (text[position] == '\r' || text[position] == '\n')) {
            ++position;
        }
    }
    return fields;
}

// Reads the combined file into entries, loads each into a filter of its own and returns the sum of
// their items. The filters are destroyed inside the timed span too.
std::size_t parseAll(const std::filesystem::path& path)
{
    std::vector<Effect::ScriptEntry> entries =
        Effect::ScriptFileParser::loadScriptFile(path.wstring(), false, true);
    std::size_t items = 0;
    for (Effect::ScriptEntry& entry : entries) {
        // The name is read here, before the next line moves the entry away.
        Effect::ScriptFilter prototype(entry.first);
        prototype.loadScript(std::move(entry), L"", nullptr, nullptr);
        items += prototype.items.size();
    }
    return items;
}

}  // namespace

// Returns 0 only if both ratios are within their goals and the item count is right.
int main()
{
    const char* tmp = std::getenv("QV_TEST_TMP");
    // The process id in the folder name keeps runs at the same time from sharing a file.
    const std::filesystem::path folder =
        std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string())
        / ("script_parse_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "script.anm2";
    const std::string one = header();
    {
        // The enclosing block closes the stream, so all the text is written out before the size is
        // taken and the file is read.
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < kScripts; ++i) {
            out << "@Script" << i << "\r\n" << one;
        }
    }
    const auto bytes = std::filesystem::file_size(path);

    // Larger than any real time, so the first round always replaces it.
    double baseline = 1e9;
    double whole = 1e9;
    std::size_t fields = 0;
    std::size_t items = 0;
    // Both sides run in every round, so a slow spell of the machine tends to touch both.
    for (int round = 0; round < kRounds; ++round) {
        Clock::time_point start = Clock::now();
        fields = readSplitCut(path);
        baseline = std::min(baseline, seconds(start));
        start = Clock::now();
        items = parseAll(path);
        whole = std::min(whole, seconds(start));
    }

    // One header against one copy of it.
    double headerTime = 1e9;
    double copyTime = 1e9;
    // Loaded once outside the timing; all copies below take their content from it.
    Effect::ScriptFilter prototype(L"One");
    prototype.loadScript({L"One", one}, L"", nullptr, nullptr);
    for (int round = 0; round < kRounds; ++round) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < kCopies; ++i) {
            // Construction and destruction of the filter are timed here, as they are for the copy
            // below, so the two loops differ in how the filter is filled.
            Effect::ScriptFilter parsed(L"One");
            parsed.loadScript({L"One", one}, L"", nullptr, nullptr);
        }
        headerTime = std::min(headerTime, seconds(start) / kCopies);
        start = Clock::now();
        for (int i = 0; i < kCopies; ++i) {
            // A copy takes two steps, a new filter and then the sharing, and both are timed. At 50
            // us for a header and 5 us for a copy, the ratio would be 0.1.
            const auto copy = prototype.create();
            copy->shareResource(prototype);
        }
        copyTime = std::min(copyTime, seconds(start) / kCopies);
    }
    std::filesystem::remove_all(folder);

    const double parseRatio = whole / baseline;
    const double copyRatio = copyTime / headerTime;
    // The item count, 20 x 1,000 = 20,000, is part of the condition, so a parser that is fast
    // because it drops directives does not pass.
    const bool met = parseRatio <= kParseGoal && copyRatio <= kCopyGoal && items == 20u * kScripts;
    std::printf("file %llu bytes, %zu fields, %zu items\n", static_cast<unsigned long long>(bytes), fields, items);
    std::printf("whole parse %7.4f s   read+split+cut %7.4f s   %5.2fx (goal %.1fx)\n", whole, baseline, parseRatio,
                kParseGoal);
    std::printf("copy %7.2f us   header %7.2f us   %5.3fx (goal %.1fx)   %s\n", copyTime * 1e6, headerTime * 1e6,
                copyRatio, kCopyGoal, met ? "ok" : "GOAL MISSED");
    return met ? 0 : 1;
}
