/*
 * Turns an exception into text; anything not derived from std::exception passes on to the caller.
 */
#include "MessageOf.h"

#include <exception>

namespace TestSupport {

std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace TestSupport
