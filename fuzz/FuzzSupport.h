#pragma once

// What every fuzz target shares: a work folder of its own, files written from
// the input, and a property failure that stops the run where libFuzzer and the
// replay both see it.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace Fuzz {

// A folder under $QV_TEST_TMP (the test wrapper's) or a fresh one under the
// system's temporary folder; made once, kept for the run.
const std::filesystem::path& workFolder();

// "install" in the work folder with a "data" folder and the shipped settings
// files, made the program folder of the path variables; `extra` names files
// of the source tree copied in beside them under their own names.
std::filesystem::path makeInstallFolder(std::initializer_list<const char*> extra = {});

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// Takes every log line and drops it, so that the texts of warnings are
// formatted as in the editor (nothing is formatted while no one listens).
void listenToLog();

// Names a refused input in the seed replay's output, so that a seed that no
// longer reaches the code after the reader is seen; silent while fuzzing.
void refused(const std::exception& error);

// Prints the broken property with both texts and aborts, so that the fuzzer
// keeps the input as a crash and the replay fails.
[[noreturn]] void fail(const char* property, const std::string& first = {}, const std::string& second = {});

inline void expectSame(const char* property, const std::string& first, const std::string& second)
{
    if (first != second) {
        fail(property, first, second);
    }
}

}  // namespace Fuzz
