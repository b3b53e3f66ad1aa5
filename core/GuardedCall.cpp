/*
 * Turns a processor fault inside a called function into a C++ exception, by copying the fault
 * record into an info object that the plain or the plugin exception then carries.
 */
#include "core/GuardedCall.h"

#include "platform/os/ErrorCode.h"
#include "platform/os/Fault.h"

namespace System {

namespace {
constexpr std::size_t kMaxModuleName = 255;
}

void recordStructuredException(const Platform::Os::Fault& fault, StructuredExceptionInfo& info)
{
    info.address = fault.address;
    info.code = fault.code;
    info.module = Platform::Os::moduleFileNameOf(fault.address);
    if (info.module.size() > kMaxModuleName) {
        info.module.resize(kMaxModuleName);
    }
}

void runGuardedCall(void (*function)(void*), void* context, const char* call, const char* place,
                    const wchar_t* plugin)
{
    Platform::Os::Fault fault;
    // True means the function came back without a fault; the record is read only in the other
    // case.
    if (Platform::Os::runGuarded(function, context, fault)) {
        return;
    }
    StructuredExceptionInfo info;
    recordStructuredException(fault, info);
    if (plugin != nullptr) {
        throw makePluginStructuredException(call, place, info, plugin);
    }
    throw makeStructuredException(call, place, info);
}

}  // namespace System
