#pragma once

namespace System::Process {

// Stand-in: thread priorities come with the worker threads; until then the
// interface thread keeps the priority it started with.
void setThreadPriority(const char* settingKey);

}  // namespace System::Process
