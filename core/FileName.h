#pragma once

#include <string>
#include <vector>

namespace System::FileName {

// Replaces a leading path variable ("%AppData%/style.conf"); the first use defines the table.
void expand(std::wstring& path);
std::wstring expandedPath(const std::wstring& path);
// Defines the variable table, creating the data folders; run by expand() when the table is empty.
void initializeVariableList();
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
