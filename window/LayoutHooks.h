#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Window {

// What layouts call above the window folder. The program fills them in app/;
// left empty, an error is only logged, no name is asked and no menu rebuilt.
struct LayoutHooks {
    // The error box with a text of the "Message" table.
    std::function<void(const std::wstring& text)> showError;
    // The yes/no box; true goes on.
    std::function<bool(const std::wstring& text)> confirm;
    // Asks for a layout name, offering the existing ones; false when cancelled.
    std::function<bool(std::wstring& name, const std::vector<std::wstring>& names)> askLayoutName;
    // The menus list the layouts; they are built again after a save.
    std::function<void()> layoutsChanged;
};

LayoutHooks& layoutHooks();

}  // namespace Window
