// Updating an installed package: its question (the files it brings, those it
// removes, those other packages share) and its install at shut-down (the old
// version's files removed, the new ones copied, the record written), for
// packages of 1,000 and of 10,000 files. Goal, counted with callgrind: the
// instructions per file at 10,000 files stay within 1.2 times those at 1,000,
// so that no step looks each file up in a list of them all. The time each
// update takes natively is printed beside, not as a goal; its install waits for
// the disk at each file (TMPDIR on a memory file system leaves the work alone).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/callgrind/Callgrind.h"
#include "core/FileName.h"
#include "core/Text.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHooks.h"

namespace {

namespace fs = std::filesystem;

fs::path workFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    static const fs::path path = fs::path(tmp ? tmp : "/tmp") / ("qv-bench-package-" + std::to_string(getpid()));
    return path;
}

// The install or the update of the archive into the data folder below the install folder.
int runInstall(const char* archive, const char* install)
{
    System::FileName::resetVariableList(System::utf8ToWide(install));
    System::FileName::initializeVariableList();
    auto& hooks = Plugin::pluginHooks();
    hooks.confirmInstallPackage = [](const std::vector<Plugin::PackageFile>&, const std::wstring&, const std::wstring&,
                                     const std::wstring&) { return true; };
    hooks.requestRestart = [] {};
    hooks.showExceptionBox = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto asked = start;
    {
        Plugin::ModuleService service;
        service.loadTrustFile();
        service.requestInstallPluginScriptFile({System::utf8ToWide(archive)});
        if (service.getInstallRequests().size() != 1) {
            return 1;
        }
        asked = Clock::now();
    }
    // The question, then the install at shut-down (which waits for the disk).
    const std::chrono::duration<double, std::milli> question = asked - start;
    const std::chrono::duration<double, std::milli> copying = Clock::now() - asked;
    std::printf("%.1f %.1f\n", question.count(), copying.count());
    const auto installed = Plugin::ModuleService::getInstalledPackageList(false);
    return installed.size() == 1 ? 0 : 2;
}

struct Milliseconds {
    double question = -1.0;
    double install = -1.0;
};

// What a native install or update takes, as the child reports it; negative when it fails.
Milliseconds updateMilliseconds(const std::string& self, const std::string& arguments)
{
    Milliseconds taken;
    std::FILE* output = popen(("'" + self + "'" + arguments).c_str(), "r");
    if (output == nullptr) {
        return taken;
    }
    char line[128];
    while (std::fgets(line, sizeof line, output) != nullptr) {
        char* end = nullptr;
        taken.question = std::strtod(line, &end);
        taken.install = std::strtod(end, nullptr);
    }
    return pclose(output) == 0 ? taken : Milliseconds{};
}

// Instructions callgrind counts in the question and the install of an update,
// run by a fresh child after an install and a native update; -1 when it cannot run.
double updateInstructions(const fs::path& archive, const fs::path& install, int files)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string arguments = " --install '" + archive.string() + "' '" + install.string() + "'";
    if (updateMilliseconds(self, arguments).question < 0.0) {
        return -1.0;
    }
    const Milliseconds taken = updateMilliseconds(self, arguments);
    if (taken.question < 0.0) {
        return -1.0;
    }
    std::printf("update of %d files natively: question %.1f ms, install %.1f ms\n", files, taken.question,
                taken.install);
    return Bench::callgrindCount(
        {"Plugin::ModuleService::confirmInstallPackage*", "Plugin::ModuleService::Package::install*"},
        {self, "--install", archive.string(), install.string()});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--install") {
        return runInstall(argv[2], argv[3]);
    }
    fs::create_directories(workFolder());
    struct Cleanup {
        ~Cleanup() { fs::remove_all(workFolder()); }
    } cleanup;
    double perFile[2] = {0.0, 0.0};
    const int sizes[2] = {1000, 10000};
    bool counted = true;
    for (int i = 0; i < 2; ++i) {
        const fs::path folder = workFolder() / std::to_string(sizes[i]);
        const fs::path archive = folder / "many.vn2pkg.zip";
        fs::create_directories(folder / "install" / "data");
        const std::string make = std::string("/usr/bin/python3 '") + QV_MAKE_ZIP + "' '" + archive.string() +
                                 "' 'repeat:" + std::to_string(sizes[i]) + ":Script/many/f{}.anm2=x'";
        if (std::system(make.c_str()) != 0) {
            std::printf("FAILED: the archive of %d files was not made\n", sizes[i]);
            return 1;
        }
        const double instructions = updateInstructions(archive, folder / "install", sizes[i]);
        if (instructions <= 0.0) {
            std::printf("FAILED: the update of %d files was not counted (callgrind missing or the update failed)\n",
                        sizes[i]);
            counted = false;
            continue;
        }
        perFile[i] = instructions / sizes[i];
        std::printf("update of %d files: %.0f instructions, %.0f per file\n", sizes[i], instructions, perFile[i]);
    }
    if (!counted) {
        return 1;
    }
    const double growth = perFile[1] / perFile[0];
    std::printf("growth per file 1,000 -> 10,000: %.2fx (goal at most 1.2x): %s\n", growth,
                growth <= 1.2 ? "met" : "MISSED");
    return growth <= 1.2 ? 0 : 1;
}
