#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/GuardedCall.h"

struct LOG_HANDLE;
struct CONFIG_HANDLE;

namespace Plugin {

// The log handles given to plug-in modules at their start. A handle lives as
// long as the list, which outlives every module, so a module may keep using it.
class LogHandleList {
public:
    LogHandleList();
    ~LogHandleList();
    LogHandleList(const LogHandleList&) = delete;
    LogHandleList& operator=(const LogHandleList&) = delete;

    // The list of the run; raises when none exists.
    static LogHandleList& get(const char* place);
    // Lines of the handle carry the source "Plugin::" + the file name.
    LOG_HANDLE* create(const std::wstring& fileName);
    std::size_t size() const { return handles.size(); }

    struct Host;

private:
    std::vector<std::unique_ptr<Host>> handles;
};

// The configuration handles given to plug-in modules at their start; they live as
// the log handles do.
class ConfigHandleList {
public:
    ConfigHandleList();
    ~ConfigHandleList();
    ConfigHandleList(const ConfigHandleList&) = delete;
    ConfigHandleList& operator=(const ConfigHandleList&) = delete;

    static ConfigHandleList& get(const char* place);
    // Translations come from the language section named after the file name.
    CONFIG_HANDLE* create(const std::wstring& fileName);
    std::size_t size() const { return handles.size(); }

    // The expanded data folder with a separator at its end.
    std::wstring dataPath;

    struct Host;

private:
    std::u16string dataPath16;
    std::vector<std::unique_ptr<Host>> handles;
};

// A module's UTF-16 text; null gives an empty text.
std::wstring utf16ToWide(const char16_t* text);
// A module's NUL-separated filter list ended by an empty text, each part kept
// with its NUL; null gives an empty list.
std::wstring utf16FilterToWide(const char16_t* filter);

// Copies a module's plug-in table with its name, file filter and information texts. The table
// and its texts lie in the module's memory: a bad pointer faults inside the guard.
template <class Table>
void copyModuleTable(Table& table, const Table* source, std::wstring& name, std::wstring& fileFilter,
                     std::wstring& information, const char* place, const std::wstring& label)
{
    System::guardedCall(
        [&] {
            std::memcpy(&table, source, sizeof(table));
            name = utf16ToWide(table.name);
            fileFilter = utf16FilterToWide(table.filefilter);
            information = utf16ToWide(table.information);
        },
        "memcpy", place, label.empty() ? nullptr : label.c_str());
}

}  // namespace Plugin
