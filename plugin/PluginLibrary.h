#pragma once

#include <functional>
#include <string>

namespace Plugin {

class ModuleService;

// Every file of the pattern (such as "*.vni2") in the folder and then in each of
// its sub-folders, by name, that the trust list accepts; none refuses every file.
void scanTrustedPluginFiles(const std::wstring& root, const wchar_t* pattern, ModuleService* trust,
                            const char* place, const std::function<void(const std::wstring& path)>& registerFile);

// A plug-in module loaded from a file and started: it owns the library until
// destroyed, and runs the module's own end before unloading it.
class PluginLibrary {
public:
    // Loads the file (a full path), starts it and finds the exported table
    // function (none: the module has no one table); raises with `place` on any failure, having released the library.
    // The unload reports with `releasePlace`.
    PluginLibrary(const std::wstring& path, const char* tableFunction, const char* place, const char* releasePlace);
    // A library that will not unload is logged: nothing can be done about it here.
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The table function's result, called inside the guard; `call` names it in a fault.
    template <class Table>
    Table* fetchTable(const char* call) const
    {
        return static_cast<Table*>(callTableFunction(call));
    }

    // Null when the module does not export the name.
    void* symbol(const char* name) const;
    void* handle() const { return library_; }
    const std::wstring& path() const { return path_; }

private:
    void* callTableFunction(const char* call) const;
    // Raises "FreeLibrary" when the library will not unload.
    void release();

    std::wstring path_;
    const char* place_;
    const char* releasePlace_;
    void* library_ = nullptr;
    void* proc_ = nullptr;
    // The plug-in start ran, so its end is owed.
    bool started_ = false;
};

}  // namespace Plugin
