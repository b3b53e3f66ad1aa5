#pragma once

#include <string>

namespace Platform::Ui {

class Window;

// The file pickers (non-native, so they look alike everywhere). The path is
// where the dialog starts (a path ending in "/" opens that folder, otherwise
// its folder with the name filled in) and, on OK, the chosen file. The filter
// is a text such as "ProjectFile (*.vnp2)". False on Cancel, the path unchanged.
bool selectOpenFile(std::wstring& path, const std::wstring& filter, Window* owner);
bool selectSaveFile(std::wstring& path, const std::wstring& filter, Window* owner);

}  // namespace Platform::Ui
