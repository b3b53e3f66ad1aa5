/*
 * Finds plug-in files that pass the trust check and keeps each loaded module's start, table call,
 * end and unload in order. The scan hands accepted paths to a callback. A library object opens its
 * file, starts the module, then looks up the table function; release undoes this in reverse, from
 * the destructor or from a constructor that fails halfway.
 */
#include "plugin/PluginLibrary.h"

#include <exception>
#include <utility>

#include "core/Exception.h"
#include "core/File.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "core/Text.h"
#include "platform/os/Library.h"
#include "plugin/ModuleService.h"

namespace Plugin {

void scanTrustedPluginFiles(const std::wstring& root, const wchar_t* pattern, ModuleService* trust,
                            const char* place, const std::function<void(const std::wstring& path)>& registerFile)
{
    const auto scan = [&](const std::wstring& folder, const std::wstring& subFolder) {
        const auto files = System::File::findFiles(folder + L"/" + pattern, folder);
        for (const System::File::Entry* file : System::File::sortByName(files)) {
            // A check that throws is logged and leaves the file refused, so one bad file does not
            // stop the scan. An exception from registerFile is not caught here and ends it.
            bool trusted = false;
            try {
                trusted = trust != nullptr && trust->checkPluginTrust(file->path, subFolder);
            } catch (const std::exception& e) {
                System::Log::error(place, "%s", e.what());
            }
            if (trusted) {
                registerFile(file->path);
            }
        }
    };
    scan(root, std::wstring());
    // One level only: files deeper than a direct sub-folder are not looked at.
    const auto folders = System::File::findFolders(root + L"/*");
    for (const System::File::Entry* folder : System::File::sortByName(folders)) {
        scan(root + L"/" + folder->path, folder->path);
    }
}

PluginLibrary::PluginLibrary(const std::wstring& path, const char* tableFunction, const char* place,
                             const char* releasePlace)
    : path_(path), place_(place), releasePlace_(releasePlace)
{
    System::Log::infoW(place, L"LoadLibrary: %s", path.c_str());
    library_ = Platform::Os::openLibraryFile(System::wideToUtf8(path));
    if (library_ == nullptr) {
        throw System::makeLastErrorException("LoadLibrary", place);
    }
    try {
        ModuleService::InitializePlugin(library_, path);
        // Set only after the start returned, so a module whose start threw is not asked to run its
        // end.
        started_ = true;
        if (tableFunction != nullptr) {
            proc_ = Platform::Os::librarySymbol(library_, tableFunction);
            if (proc_ == nullptr) {
                throw System::makeLastErrorException("GetProcAddress", place);
            }
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the library has
        // to be let go here.
        release();
        throw;
    }
}

PluginLibrary::~PluginLibrary()
{
    // An exception leaving a destructor would terminate the program, so it ends in the log.
    try {
        release();
    } catch (const std::exception& e) {
        System::Log::error(releasePlace_, "%s", e.what());
    }
}

void* PluginLibrary::callTableFunction(const char* call) const
{
    // proc_ is null unless the constructor was given a table function, so this needs one.
    const auto proc = reinterpret_cast<void* (*)()>(proc_);
    return System::guardedCall([proc] { return proc(); }, call, place_, path_.c_str());
}

void* PluginLibrary::symbol(const char* name) const
{
    return Platform::Os::librarySymbol(library_, name);
}

void PluginLibrary::release()
{
    if (library_ == nullptr) {
        return;
    }
    // Clearing the handle first makes a second call return at once, so the module is ended and
    // closed no more than once.
    void* held = std::exchange(library_, nullptr);
    // The library is unloaded even when its end fails; the failure is raised after.
    std::exception_ptr failure;
    try {
        if (std::exchange(started_, false)) {
            ModuleService::UninitializePlugin(held);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed only after the module's end, whose code lives in the library. A failed close is
    // raised in place of a stored failure.
    if (!Platform::Os::closeLibrary(held)) {
        throw System::makeLastErrorException("FreeLibrary", releasePlace_);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace Plugin
