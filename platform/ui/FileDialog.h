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

// The save picker of the file output: titled, the filter given as NUL-ended
// (description, pattern list) pairs, the first pattern's extension added to a
// name typed without one, and an existing file confirmed before it is chosen.
bool selectOutputFile(std::wstring& path, const std::wstring& title, const std::wstring& pairFilter, Window* owner);
// Picker filter text of NUL-ended pairs: "description (*.a *.b)" entries joined by ";;".
std::wstring makeNameFilter(const std::wstring& pairFilter);

}  // namespace Platform::Ui
