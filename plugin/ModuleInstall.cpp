/*
 * Queues plug-in, script and package files for installation and copies them later.
 * requestInstallPluginScriptFile sorts each path by its name, gets consent, adds source and target
 * to installRequests and asks for a restart. executeShutdownWork then does the real work,
 * uninstalls first, and empties the queues. The two pending flags decide which of its halves run.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/FolderBound.h"
#include "core/Log.h"
#include "core/Text.h"
#include "platform/os/PosixFile.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHooks.h"

namespace Plugin {

namespace {

constexpr const wchar_t* kPluginExtensions[] = {L"vni2", L"vno2", L"vnf2", L"vnx2"};
constexpr const wchar_t* kScriptExtensions[] = {L"mod2", L"anm2", L"obj2", L"cam2", L"scn2", L"tra2",
                                                L"anm",  L"obj",  L"cam",  L"scn",  L"tra"};
constexpr std::wstring_view kPackageSuffix = L"vn2pkg.zip";

std::wstring lastNameOf(const std::wstring& path)
{
    // Both kinds of separator count: "a/b\c.vnf2" gives "c.vnf2", and a name without any comes
    // back whole.
    const std::size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

}  // namespace

int ModuleService::getInstallFileType(const std::wstring& fileName)
{
    const std::wstring extension = System::FileName::getExtension(fileName);
    // The comparison is between a std::wstring and a character pointer, so it is the text that is
    // compared, not addresses.
    const auto listed = [&extension](const auto& list) {
        return std::any_of(std::begin(list), std::end(list), [&extension](const wchar_t* e) { return extension == e; });
    };
    if (listed(kPluginExtensions)) {
        return kPluginFile;
    }
    if (listed(kScriptExtensions)) {
        return kScriptFile;
    }
    // A package is known by the end of the whole name, as its last extension is a plain "zip".
    // "tool.vn2pkg.zip" has 15 characters and the suffix 10, so the part from position 5 is
    // compared. The size test comes first because substr would throw on a start that wrapped below
    // zero.
    if (fileName.size() >= kPackageSuffix.size()
        && std::wstring_view(fileName).substr(fileName.size() - kPackageSuffix.size()) == kPackageSuffix) {
        return kPackageFile;
    }
    return kNoInstallFile;
}

std::wstring ModuleService::getInstallPluginScriptPath(int type, const std::wstring& subFolder)
{
    // Each folder ends in a slash so that a caller can append the file name directly. A package
    // gets the data folder itself, as its members carry their own first folder.
    switch (type) {
    case kPluginFile:
        return System::FileName::expandedPath(L"%Plugin%/");
    case kScriptFile:
        return System::FileName::expandedPath(subFolder.empty() ? L"%Script%/" : L"%Script%/" + subFolder + L"/");
    case kPackageFile:
        return System::FileName::expandedPath(L"%AppData%/");
    default:
        throw System::makeException("Plugin::ModuleService::getInstallPluginScriptPath", "invalid install file type");
    }
}

std::wstring ModuleService::findScriptSubFolder(const std::wstring& fileName)
{
    const std::wstring root = System::FileName::expandedPath(L"%Script%/");
    // Looks for a script of the same name one level down, so that a new copy replaces it where it
    // already is. The first folder in name order wins; an empty result means the script folder
    // itself. The entries stay in a named vector because the loop works with pointers to them.
    const std::vector<System::File::Entry> folders = System::File::findFolders(root + L"*");
    for (const System::File::Entry* folder : System::File::sortByName(folders)) {
        if (System::File::exists(root + folder->path + L"/" + fileName)) {
            return folder->path;
        }
    }
    return std::wstring();
}

void ModuleService::requestInstallPluginScriptFile(const std::vector<std::wstring>& paths)
{
    static constexpr const char* kPlace = "Plugin::ModuleService::requestInstallPluginScriptFile";
    for (const std::wstring& path : paths) {
        const std::wstring name = lastNameOf(path);
        const int type = getInstallFileType(name);
        if (type == kNoInstallFile) {
            throw System::makeException(kPlace, "invalid install file type");
        }
        if (type == kPackageFile) {
            // A yes here also enters the package's modules in trustMap, which writeTrustFile saves
            // further down.
            if (confirmInstallPackage(path)) {
                installRequests.push_back({path, getInstallPluginScriptPath(kPackageFile, L""), kPackageFile});
                installPending = true;
            }
            continue;
        }
        // Only scripts are looked up in sub-folders; a plug-in goes straight into the plug-in
        // folder.
        const std::wstring subFolder = type == kScriptFile ? findScriptSubFolder(name) : std::wstring();
        if (checkTrust(name, subFolder, type, true)) {
            installRequests.push_back({path, getInstallPluginScriptPath(type, subFolder) + name, type});
            installPending = true;
        }
    }
    // The flag is a member, so a request left from an earlier call also leads to the trust file
    // being written and the restart being asked for.
    if (!installPending) {
        return;
    }
    // Written now, so that the restarted program loads the files without asking;
    // the user hears when it was not, as the files will be asked about again.
    try {
        writeTrustFile();
    } catch (const std::exception& e) {
        showFailure(e);
    }
    if (const auto& restart = pluginHooks().requestRestart) {
        restart();
    }
}

void ModuleService::executeInstallPluginScriptFile()
{
    static constexpr const char* kPlace = "Plugin::ModuleService::executeInstallPluginScriptFile";
    // Copied on a thread of its own, as the archive reader may want; failures are
    // shown on this thread once it has ended, each in turn.
    std::vector<std::string> failures;
    // Each request has its own try, so one failure does not stop the next copy, and no
    // std::exception leaves the thread, which would end the program. The failures vector needs no
    // lock, as this thread touches it only after join.
    std::thread worker([this, &failures] {
        for (const InstallRequest& request : installRequests) {
            System::Log::infoW(kPlace, L"install : %s -> %s", request.source.c_str(), request.target.c_str());
            try {
                if (request.type == kPackageFile) {
                    installPackageFile(request.source, request.target);
                } else {
                    copyFile(request.source, request.target);
                }
            } catch (const std::exception& e) {
                failures.push_back(e.what());
            }
        }
    });
    worker.join();
    for (const std::string& failure : failures) {
        showFailure(std::runtime_error(failure));
    }
}

void ModuleService::copyFile(const std::wstring& source, const std::wstring& target)
{
    static constexpr const char* kPlace = "Plugin::ModuleService::executeInstallPluginScriptFile";
    // The atomic write follows a link in the target's place: only a plain file below
    // the data folder is replaced.
    std::error_code error;
    // symlink_status looks at the link itself and not at what it points to. Its error is not
    // examined: a target that does not exist yet is simply no link, and the copy goes on.
    if (!System::isInsideFolder(target, System::FileName::expandedPath(L"%AppData%"))
        || std::filesystem::is_symlink(std::filesystem::symlink_status(Platform::Os::toFileSystemPath(target), error))) {
        throw System::makeException(kPlace, "CopyFile() failed.", "target outside the data folder: "
                                                                      + System::wideToUtf8(target));
    }
    try {
        System::File in;
        in.open(source, System::File::READ);
        System::File::createDirectory(System::FileName::getFolder(target) + L"/");
        // The new file replaces the old one (or a link put in its place) only once whole.
        System::File out;
        out.open(target, System::File::WRITE_ATOMIC);
        std::array<char, 1 << 16> block;
        // Copies in blocks of up to 65536 bytes until a read returns 0, so the file's size does
        // not matter for memory.
        for (std::uint32_t read; (read = in.read(block.data(), block.size())) != 0;) {
            out.write(block.data(), read);
        }
        // Finishing inside the try turns an error of this last step into the same "CopyFile()
        // failed." as one from reading or writing.
        out.finish();
    } catch (const std::exception& e) {
        throw System::makeException(kPlace, "CopyFile() failed.", std::string(e.what()));
    }
}

void ModuleService::executeShutdownWork()
{
    // Uninstalls run before installs. The other way round, a package removed and installed again
    // in one session would lose the files just copied.
    if (uninstallPending) {
        executeUninstallPackage();
    }
    if (installPending) {
        executeInstallPluginScriptFile();
    }
    // With lists and flags reset, a second call finds nothing to do.
    installRequests.clear();
    uninstallPackages.clear();
    installPending = uninstallPending = false;
}

}  // namespace Plugin
