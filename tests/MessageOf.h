#pragma once

#include <functional>
#include <string>

namespace TestSupport {

// The message of what the call throws, or "no error".
std::string messageOf(const std::function<void()>& call);

}  // namespace TestSupport
