#pragma once

#include <string>
#include <vector>

namespace System {
class IniFile;
}

namespace Window {

class WindowClient;

// A named snapshot of the placement sections of all panels, one ini file per
// layout in %Default%.
class LayoutFile {
public:
    static constexpr const wchar_t* kExtension = L"layout";

    // Expanded path of a layout.
    static std::wstring pathOf(const std::wstring& name);
    // Names of the layout files, in the order of their paths; "a.b.layout" is "a.b".
    static std::vector<std::wstring> list();
    // Raises when the file cannot be written; the old file then stays as it was.
    static void write(const std::wstring& path, const std::vector<WindowClient*>& clients);
    // False when the file cannot be read.
    static bool read(const std::wstring& path, System::IniFile& document);
};

}  // namespace Window
