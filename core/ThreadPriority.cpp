#include "core/ThreadPriority.h"

namespace System::Process {

void setThreadPriority(const char* /*settingKey*/) {}

}  // namespace System::Process
