// Reading and writing a project-sized ini file: one section per object, ten
// keys each, about 50 MB. Goals on one core of a 2-core machine: load under
// 1 s, save under 0.5 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/IniFile.h"

namespace {

namespace fs = std::filesystem;

// Both benchmarks share this file. It is written on the first call, which each of them makes
// before its timed loop.
const fs::path& projectFile()
{
    static const fs::path path = [] {
        const char* tmp = std::getenv("TMPDIR");
        fs::path p = fs::path(tmp ? tmp : "/tmp") / "qv-bench-project.ini";
        std::ofstream out(p, std::ios::binary);
        std::size_t written = 0;
        char line[160];
        // The size is checked before each section, so the file ends with the first whole section
        // that reaches 52,428,800 bytes.
        for (int object = 0; written < 50u * 1024 * 1024; ++object) {
            std::string section = "[" + std::to_string(object) + "]\r\n";
            section += "layer=" + std::to_string(object % 100) + "\r\n";
            section += "frame=" + std::to_string(object * 10) + "," + std::to_string(object * 10 + 9) + "\r\n";
            section += "group=" + std::to_string(object / 7) + "\r\n";
            section += "overlay=1\r\ncamera=0\r\n";
            // The remainders keep y inside a small range while x grows with the object: object 481
            // gives x=481.00,482.50,0 and y=1.25,-211.00,1.
            std::snprintf(line, sizeof(line), "x=%d.00,%d.50,0\r\ny=%d.25,-%d.00,1\r\n", object, object + 1,
                          object % 480, object % 270);
            section += line;
            section += "zoom=100.00\r\nalpha=0.0\r\n";
            section += "name=オブジェクト" + std::to_string(object) + " with some longer text to look like a label\r\n";
            // The stream is closed when the lambda returns, so the text is fully written before
            // anyone loads it.
            out << section;
            written += section.size();
        }
        return p;
    }();
    return path;
}

void loadFile(benchmark::State& state)
{
    const fs::path& path = projectFile();
    for (auto _ : state) {
        auto ini = std::make_unique<System::IniFile>();
        ini->loadFile(path.wstring());
        // Using the result keeps the compiler from treating the load as unneeded.
        benchmark::DoNotOptimize(ini->getSections().size());
        // Freeing the table is not part of reading it.
        state.PauseTiming();
        ini.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

void saveFile(benchmark::State& state)
{
    const fs::path& path = projectFile();
    System::IniFile ini;
    // Loaded once outside the loop, so only the writing is timed.
    ini.loadFile(path.wstring());
    // A separate output name leaves the shared input unchanged for loadFile, whatever order the
    // benchmarks run in.
    const fs::path out = path.parent_path() / "qv-bench-project-saved.ini";
    for (auto _ : state) {
        ini.saveFile(out.wstring());
    }
    // The size is taken from the saved file, so this has to come before the file is removed.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(out)));
    fs::remove(out);
}

BENCHMARK(loadFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(saveFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
