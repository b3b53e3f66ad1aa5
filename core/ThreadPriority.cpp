/*
 * Gives the calling thread a priority taken from the settings. The stored number is read without
 * copying the entry, turned into a nice value by niceOfPriority and passed to the platform layer.
 * A value that cannot be used ends in a plain return, and the thread goes on with the priority it
 * had.
 */
#include "core/ThreadPriority.h"

#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/os/ErrorCode.h"
#include "platform/os/Thread.h"

namespace System::Process {

namespace {

constexpr const char* kPlace = "System::Process::SetThreadPriority";

// Workers read the table while others do: a lookup that creates nothing.
const IniFile::VALUE* findConfigValue(const char* key)
{
    const auto* settings = Singleton<Setting::SettingService>::getInstance();
    if (settings == nullptr) {
        return nullptr;
    }
    const auto* section = settings->system.findSectionMap("Config");
    if (section == nullptr) {
        return nullptr;
    }
    const auto found = section->find(key);
    return found == section->end() ? nullptr : &found->second;
}

}  // namespace

// A higher priority is a lower nice value, so the sign flips: 1 gives -5 and -15 gives 19. Other
// levels, such as 3, give nothing.
std::optional<int> niceOfPriority(int priority)
{
    switch (priority) {
    case -15: return 19;
    case -2: return 10;
    case -1: return 5;
    case 1: return -5;
    case 2: return -10;
    case 15: return -20;
    default: return std::nullopt;
    }
}

void setThreadPriority(const char* settingKey)
{
    const IniFile::VALUE* value = findConfigValue(settingKey);
    if (value == nullptr || value->text.empty()) {
        return;
    }
    int priority = 0;
    try {
        priority = value->toInt();
    } catch (const std::exception&) {
        return;  // the error was logged when it was built
    }
    if (priority == 0) {
        return;
    }
    const auto nice = niceOfPriority(priority);
    if (!nice) {
        // No system call has failed at this point, so the error code is set by hand before the
        // error is built.
        Platform::Os::setLastError(87);
        (void)makeLastErrorException("::SetThreadPriority", kPlace);
        return;
    }
    if (!Platform::Os::setCurrentThreadNice(*nice)) {
        (void)makeLastErrorException("::SetThreadPriority", kPlace);
    }
}

}  // namespace System::Process
