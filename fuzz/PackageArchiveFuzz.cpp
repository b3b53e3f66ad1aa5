// Package archives and installed-package records. Properties: the member list
// holds only paths below the allowed first folders without ".."; every member
// that copyFile accepts lands below the destination, and nothing is written
// beside it; a record lists only filtered members.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "FuzzSupport.h"
#include "core/FileName.h"
#include "core/Text.h"
#include "core/Zip.h"
#include "plugin/ModuleService.h"

namespace {

namespace fs = std::filesystem;

void checkMembers(const std::vector<std::wstring>& files)
{
    for (const std::wstring& file : files) {
        if (file.find(L"..") != std::wstring::npos) {
            Fuzz::fail("no member holds \"..\"", System::wideToUtf8(file));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fs::path install = [] {
        Fuzz::listenToLog();
        return Fuzz::makeInstallFolder();
    }();
    const fs::path archive = Fuzz::workFolder() / "input.vn2pkg.zip";
    const fs::path target = Fuzz::workFolder() / "target";
    const fs::path beside = Fuzz::workFolder() / "beside";
    std::error_code error;
    fs::remove_all(target, error);
    fs::create_directories(target / "Plugin");
    fs::create_directories(beside);
    Fuzz::writeFile(archive, data, size);

    Plugin::ModuleService::Package package;
    try {
        package.open(System::utf8ToWide(archive.string()));
        checkMembers(package.files);
        package.zip->copyFile(package.zip->getFileList(), System::utf8ToWide(target.string()) + L"/");
    } catch (const std::exception& e) {
        Fuzz::refused(e);
    }
    if (!fs::is_empty(beside) || fs::exists(Fuzz::workFolder() / "x")) {
        Fuzz::fail("nothing is written outside the destination");
    }
    for (auto walk = fs::recursive_directory_iterator(target, error); !error && walk != fs::recursive_directory_iterator();
         walk.increment(error)) {
        if (fs::is_symlink(walk->symlink_status())) {
            Fuzz::fail("no link is made", walk->path().string());
        }
    }

    // The same bytes as an installed-package record.
    const fs::path record = install / "data" / "Package" / "input.ini";
    fs::create_directories(record.parent_path());
    Fuzz::writeFile(record, data, size);
    Plugin::ModuleService::InstalledPackage installed;
    if (installed.read(System::utf8ToWide(record.string()), true)) {
        checkMembers(installed.files);
    }
    fs::remove(record, error);
    return 0;
}
