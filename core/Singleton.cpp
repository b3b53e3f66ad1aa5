/*
 * Holds the parts of Singleton that need no template: readable type names and the missing-instance
 * error.
 */
#include "core/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "core/Exception.h"

namespace System {

std::string typeDisplayName(const char* mangled)
{
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it must be released with std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void throwSingletonNotCreated(const std::string& place)
{
    throw makeException(place.c_str(), "singleton instance not created.");
}

}  // namespace System
