#include "core/ThreadPriority.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "core/Exception.h"
#include "platform/os/ErrorCode.h"
#include "platform/os/Thread.h"

namespace System::Process {

namespace {

constexpr const char* kPlace = "System::Process::SetThreadPriority";

std::mutex lookupMutex;
ConfigLookup configLookup;

std::optional<std::string> findConfigValue(const char* key)
{
    std::lock_guard lock(lookupMutex);
    if (!configLookup) {
        return std::nullopt;
    }
    return configLookup(key);
}

}  // namespace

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

void setConfigLookup(ConfigLookup lookup)
{
    std::lock_guard lock(lookupMutex);
    configLookup = std::move(lookup);
}

void setThreadPriority(const char* settingKey)
{
    const auto value = findConfigValue(settingKey);
    if (!value || value->empty()) {
        return;
    }
    char* end = nullptr;
    errno = 0;
    const long priority = std::strtol(value->c_str(), &end, 10);
    if (end == value->c_str() || *end != '\0' || errno == ERANGE) {
        (void)makeException(kPlace, "illegal priority value.", *value);
        return;
    }
    if (priority == 0) {
        return;
    }
    const auto nice = niceOfPriority(static_cast<int>(priority));
    if (!nice) {
        Platform::Os::setLastError(87);
        (void)makeLastErrorException("::SetThreadPriority", kPlace);
        return;
    }
    if (!Platform::Os::setCurrentThreadNice(*nice)) {
        (void)makeLastErrorException("::SetThreadPriority", kPlace);
    }
}

}  // namespace System::Process
