#pragma once

#include <string>
#include <vector>

namespace Platform::Shell {

// One call of the notification area, as recorded for tests and for systems without one.
struct TrayCall {
    // "show" or "hide".
    std::string action;
    std::wstring title;
    std::wstring text;
    int milliseconds = 0;
};

// Puts the program's icon into the notification area with an information
// balloon. False when there is no notification area: the call is only recorded.
bool showTrayMessage(const std::wstring& title, const std::wstring& text, int milliseconds);
// Takes the icon out again.
void hideTrayIcon();
bool isTrayIconShown();

// Every call since the last reset.
std::vector<TrayCall> getTrayCalls();
void resetTrayCalls();

}  // namespace Platform::Shell
