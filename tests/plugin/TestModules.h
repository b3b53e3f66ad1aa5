#pragma once

// The test plug-in modules built into build/modules, and their own answers.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Text.h"
#include "platform/os/Library.h"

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

}  // namespace TestModules
