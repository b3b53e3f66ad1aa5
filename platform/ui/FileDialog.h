#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Platform::Ui {

class Window;

// One file picker (non-native, so it looks alike everywhere).
struct FileDialogRequest {
    // Each entry's description and its ";"-separated patterns.
    std::vector<std::pair<std::wstring, std::wstring>> filters;
    // 1-based entry selected first; 0 selects the first.
    int filterIndex = 0;
    // Appended (after a dot) to a name typed without an extension; empty for none.
    std::wstring defaultSuffix;
    // Empty: the toolkit's own title.
    std::wstring title;
    // Empty: the folder of the last file a picker gave, else the home folder.
    std::wstring folder;
    std::wstring name;
    bool save = false;
    bool overwritePrompt = false;
    Window* owner = nullptr;
};

enum class FileDialogAnswer { Chosen, Cancelled, RefusedName };

// Shows one picker; on Chosen the path holds the file. A name the file system
// cannot hold (one with a NUL) is refused before anything is shown.
FileDialogAnswer runFileDialog(const FileDialogRequest& request, std::wstring& chosen);

// The folder picker, window-modal to the owner so other top windows stay usable.
// The path is where it starts (ignored when it names no folder) and, on OK, the folder.
bool selectFolder(std::wstring& path, Window* owner);

}  // namespace Platform::Ui
