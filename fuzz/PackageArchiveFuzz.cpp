// Package archives and installed-package records. Properties: the member list
// holds only paths below the allowed first folders without ".." or control
// characters (marks that turn the shown order among them), within the package's
// bounds; a trust key comes only from a plug-in below "Plugin" or a script below
// "Script"; every member that copyFile accepts lands below the destination, no
// larger than the archive states, and nothing is written beside it; a record
// lists only filtered members.

#include <algorithm>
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
    using Service = Plugin::ModuleService;
    for (const std::wstring& file : files) {
        if (file.find(L"..") != std::wstring::npos) {
            Fuzz::fail("no member holds \"..\"", System::wideToUtf8(file));
        }
        if (std::any_of(file.begin(), file.end(), System::isControlCharacter)) {
            Fuzz::fail("no member holds a control character", System::wideToUtf8(System::escapeControls(file)));
        }
        const std::wstring key = Service::packageTrustKey(file);
        if (key.empty()) {
            continue;
        }
        const int type = Service::getInstallFileType(key);
        const bool own = (type == Service::kPluginFile && file == L"Plugin\\" + key)
                         || (type == Service::kScriptFile && file == L"Script\\" + key);
        if (!own || std::count(key.begin(), key.end(), L'\\') > 1 || !Service::isTrustKey(key)) {
            Fuzz::fail("a trust key names a module of the package in its own folder", System::wideToUtf8(file),
                       System::wideToUtf8(key));
        }
    }
}

// Every file the copy wrote holds at most the bytes its entry states.
void checkSizes(const System::Zip& zip, const fs::path& target)
{
    std::error_code error;
    for (auto walk = fs::recursive_directory_iterator(target, error); !error && walk != fs::recursive_directory_iterator();
         walk.increment(error)) {
        if (!walk->is_regular_file()) {
            continue;
        }
        std::wstring entry = System::utf8ToWide(walk->path().lexically_relative(target).string());
        std::replace(entry.begin(), entry.end(), L'/', L'\\');
        if (fs::file_size(walk->path()) > zip.getFileSize(entry)) {
            Fuzz::fail("no file is larger than its entry states", walk->path().string());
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
        std::uint64_t total = 0;
        for (const std::uint64_t size : package.sizes) {
            total += size;
            if (size > package.kFileSizeLimit) {
                Fuzz::fail("no member is past the size bound");
            }
        }
        if (total > package.kTotalSizeLimit || package.files.size() > package.kFileCountLimit) {
            Fuzz::fail("a package is within its bounds");
        }
        try {
            package.zip->copyFile(package.zip->getFileList(), System::utf8ToWide(target.string()) + L"/");
        } catch (const std::exception& e) {
            Fuzz::refused(e);
        }
        checkSizes(*package.zip, target);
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
