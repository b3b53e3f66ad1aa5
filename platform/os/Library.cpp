/*
 * Wraps the dynamic loader so that failures end up in the thread's last error. The two openers
 * refuse a name of the wrong shape before the loader sees it, then hand out a raw handle for
 * symbol lookup and closing. Opening, lookup and closing first empty the loader's pending message,
 * so the text stored on failure belongs to that call.
 */
#include "platform/os/Library.h"

#include <dlfcn.h>

#include "platform/os/ErrorCode.h"

namespace Platform::Os {

namespace {

constexpr std::uint32_t kModuleNotFound = 126;
constexpr std::uint32_t kProcNotFound = 127;

// dlerror hands its text out once and then forgets it, so it is read a single time here; the
// fallback serves when it has none.
void setLoaderError(std::uint32_t code, const std::string& fallback)
{
    const char* text = dlerror();
    setLastError(code, text != nullptr ? std::string(text) : fallback);
}

}  // namespace

LibraryHandle openLibrary(const std::string& soname)
{
    // A path would let a file in whatever folder it names be loaded instead.
    if (soname.empty() || soname.find('/') != std::string::npos) {
        setLastError(kModuleNotFound, "not a library name: " + soname);
        return nullptr;
    }
    dlerror();
    void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        setLoaderError(kModuleNotFound, soname + ": cannot open");
    }
    return handle;
}

LibraryHandle openLibraryFile(const std::string& path)
{
    if (path.empty() || path.front() != '/') {
        setLastError(kModuleNotFound, "not a full path: " + path);
        return nullptr;
    }
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        setLoaderError(kModuleNotFound, path + ": cannot open");
    }
    return handle;
}

void* librarySymbol(LibraryHandle library, const char* name)
{
    dlerror();
    void* symbol = dlsym(library, name);
    // A symbol that exists with a null address counts as missing too.
    if (symbol == nullptr) {
        setLoaderError(kProcNotFound, std::string("undefined symbol: ") + name);
    }
    return symbol;
}

bool closeLibrary(LibraryHandle library)
{
    dlerror();
    if (dlclose(library) != 0) {
        setLoaderError(kModuleNotFound, "cannot close library");
        return false;
    }
    return true;
}

bool sameLibrary(const void* first, const void* second)
{
    Dl_info a{};
    Dl_info b{};
    // Each loaded object has its own base address, so equal bases mean one object.
    return dladdr(first, &a) != 0 && dladdr(second, &b) != 0 && a.dli_fbase != nullptr && a.dli_fbase == b.dli_fbase;
}

}  // namespace Platform::Os
