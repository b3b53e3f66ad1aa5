#pragma once

// The test plug-in modules built into build/modules, and their own answers.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/FileName.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "platform/os/Library.h"
#include "plugin/CommonPluginService.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHooks.h"

namespace TestModules {

// suffix: ".vni2", ".vnf2", ".vno2" and so on.
inline std::wstring path(const std::string& name, const char* suffix)
{
    const char* binary = std::getenv("QV_BINARY_DIR");
    return std::filesystem::absolute(std::filesystem::path(binary ? binary : ".") / "modules" / (name + suffix))
        .wstring();
}

// A function the module exports for tests, called through a second reference
// to the library the host loaded, so that it reads the host's copy's state.
template <class Result, class... Args>
Result call(const std::wstring& module, const char* name, Args... args)
{
    void* library = Platform::Os::openLibraryFile(System::wideToUtf8(module));
    auto* function = reinterpret_cast<Result (*)(Args...)>(Platform::Os::librarySymbol(library, name));
    Result result = function(args...);
    Platform::Os::closeLibrary(library);
    return result;
}

// A test general plug-in copied into the plug-in folder and trusted; the general
// plug-in service is loaded again with it and without it afterwards.
class InstalledCommonPlugin {
public:
    explicit InstalledCommonPlugin(const std::string& name)
    {
        System::FileName::initializeVariableList();
        const std::filesystem::path folder(System::FileName::expandedPath(L"%Plugin%"));
        std::filesystem::create_directories(folder);
        const auto target = folder / (name + ".vnx2");
        std::filesystem::copy_file(std::filesystem::path(TestModules::path(name, ".vnx2")), target,
                                   std::filesystem::copy_options::overwrite_existing);
        path = target.wstring();
        hooks_->confirmTrustModule = [](const std::wstring&) { return true; };
        reload();
    }
    ~InstalledCommonPlugin()
    {
        std::filesystem::remove(std::filesystem::path(path));
        reload();
    }
    InstalledCommonPlugin(const InstalledCommonPlugin&) = delete;
    InstalledCommonPlugin& operator=(const InstalledCommonPlugin&) = delete;

    // The letters of the calls the module saw.
    std::string calls() const
    {
        void* library = Platform::Os::openLibraryFile(System::wideToUtf8(path));
        std::string seen = static_cast<const char*>(Platform::Os::librarySymbol(library, "common_calls"));
        Platform::Os::closeLibrary(library);
        return seen;
    }

    std::wstring path;

private:
    // The service is made again by its holders' count: it loads plug-ins only when made.
    static void reload()
    {
        using Holder = System::Singleton<Plugin::CommonPluginService>;
        const std::int32_t holders = Holder::getCount();
        for (std::int32_t i = 0; i < holders; ++i) {
            Holder::release();
        }
        for (std::int32_t i = 0; i < holders; ++i) {
            Holder::acquire();
        }
    }

    System::ScopedHooks<Plugin::PluginHooks> hooks_{Plugin::pluginHooks()};
    System::Singleton<Plugin::ModuleService> trust_;
};

}  // namespace TestModules
