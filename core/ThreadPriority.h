#pragma once

#include <optional>

namespace System::Process {

// Sets the calling thread's priority from the integer under the key in the
// system settings' "Config" section; missing, empty or 0 leaves it alone.
// Failures are logged and otherwise ignored.
void setThreadPriority(const char* settingKey);

// The nice value of a Win32 priority level, or nothing for a level that has none.
std::optional<int> niceOfPriority(int priority);

}  // namespace System::Process
