/*
 * Gives the fuzz targets their folders, input files, log sink and failure exit. The work folder is
 * chosen on first use and everything written later hangs off it, the install folder included.
 * Refused input is only reported and the run goes on, while a broken property ends the process.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "core/FileName.h"
#include "core/Log.h"
#include "core/Text.h"

namespace Fuzz {

namespace fs = std::filesystem;

const fs::path& workFolder()
{
    // The static runs the lambda once; if it throws, the next call tries again.
    static const fs::path folder = [] {
        if (const char* tmp = std::getenv("QV_TEST_TMP"); tmp != nullptr && *tmp != '\0') {
            fs::path made = fs::path(tmp) / "fuzz";
            fs::create_directories(made);
            return made;
        }
        // A fuzzing run outside the test wrapper: the fixtures of the tests
        // expect QV_TEST_TMP, so it is set to the folder made here.
        std::string pattern = (fs::temp_directory_path() / "qvfuzz.XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name from here on.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        setenv("QV_TEST_TMP", pattern.c_str(), 1);
        return fs::path(pattern);
    }();
    return folder;
}

fs::path makeInstallFolder(std::initializer_list<const char*> extra)
{
    const fs::path install = workFolder() / "install";
    fs::create_directories(install / "data");
    const fs::path source = QV_FUZZ_SOURCE_DIR;
    for (const char* name : {"system.conf", "style.conf", "effect.conf"}) {
        fs::copy_file(source / "data" / name, install / name, fs::copy_options::overwrite_existing);
    }
    for (const char* relative : extra) {
        const fs::path from = source / relative;
        // Runs after the shipped files, so an extra of the same name wins:
        // "tests/effect/fixture/effect.conf" replaces install/effect.conf.
        fs::copy_file(from, install / from.filename(), fs::copy_options::overwrite_existing);
    }
    System::FileName::resetVariableList(System::utf8ToWide(install.string()));
    return install;
}

void writeFile(const fs::path& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream does not throw by itself; a failed open also ends up here.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    writeFile(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void listenToLog()
{
    System::Log::handler = [](const System::Log::Type*, const char*, const char* message) {
        // Read every byte, so that a text cut short is seen.
        static volatile std::size_t bytes = 0;
        // Taking the length walks to the terminator, and the volatile sum keeps that walk from
        // being optimised away.
        bytes = bytes + std::string_view(message).size();
    };
}

void refused(const std::exception& error)
{
    if (std::getenv("QV_FUZZ_REPLAY") != nullptr) {
        std::printf("  refused: %s\n", error.what());
    }
}

void fail(const char* property, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "property broken: %s\n", property);
    if (!first.empty() || !second.empty()) {
        // The text stops at an embedded NUL, but the byte count covers the whole string.
        std::fprintf(stderr, "--- first (%zu bytes)\n%s\n--- second (%zu bytes)\n%s\n", first.size(), first.c_str(),
                     second.size(), second.c_str());
    }
    // Not an exception, since a target's catch of std::exception would swallow it.
    std::abort();
}

}  // namespace Fuzz
