#pragma once

#include <string>
#include <vector>

namespace System::FileName {

// Replaces a leading path variable ("%AppData%/style.conf"); the first use defines the table.
void expand(std::wstring& path);
std::wstring expandedPath(const std::wstring& path);
// False for a path whose UTF-8 form is too long for the file system to take:
// readers refuse such values as they refuse any other invalid one.
bool fitsPathLimit(const std::wstring& path);
// Defines the variable table, creating the data folders; run by expand() when the table is empty.
// A data folder that could not be made is left out, with a warning, instead of
// stopping the start; stale temporary files of interrupted saves are removed.
void initializeVariableList();
// The first data folder that could not be made at start-up; empty when all exist.
const std::wstring& unwritableDataFolder();
// Test only: empties the table; a non-empty installFolder then stands for the program's folder.
void resetVariableList(const std::wstring& installFolder = std::wstring());

// Paths split at the last "/" or "\".
std::wstring getFolder(const std::wstring& path);
std::wstring getBaseName(const std::wstring& path);
// Lower-cased, without the dot; "" when none.
std::wstring getExtension(const std::wstring& path);
// prefix + "<name>_YYYY-MM-DD_hh-mm-ss-mmm." + extension in local time, expanded.
std::wstring makeTimestampedName(const std::wstring& prefix, const std::wstring& name, const std::wstring& extension);

// File-dialog filters: pairs of NUL-terminated description and pattern, ended by an extra NUL.
std::vector<std::wstring> getFilterExtensions(const wchar_t* filter);
// The 1-based entry whose pattern names the path's extension; 0 when none.
int findFilterIndex(const wchar_t* filter, const std::wstring& path);
// The first extension of entry index (0 counts as 1); "*" for "*.*"; "" when none.
std::wstring getFilterExtension(const wchar_t* filter, int index);

}  // namespace System::FileName
