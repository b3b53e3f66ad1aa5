#pragma once

#include <string>

namespace Dialog {

class FileDialogTemplate;

// The flag asking before an existing file is replaced.
inline constexpr unsigned kOverwritePrompt = 0x2;

// The filter is pairs of a description and ";"-separated patterns, each
// NUL-terminated, the whole ended by one more NUL. The path is where the
// picker starts (ending in "/": that folder with no name) and, on OK, the
// chosen file; Cancel returns false and leaves it as it was.
bool selectOpenFile(std::wstring& path, const wchar_t* filter);
// With setDefaultExtension, a name typed without an extension gets the first
// extension of the entry that matches the path's extension. The extension, when
// given, shows below the picker's controls.
bool selectSaveFile(std::wstring& path, const wchar_t* filter, const wchar_t* title, bool setDefaultExtension,
                    unsigned extraFlags, FileDialogTemplate* extension = nullptr);
// Starts in the path's folder when it names one. Opens no modal scope: the
// floating windows stay usable.
bool selectFolder(std::wstring& path);

}  // namespace Dialog
