#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace System {

// Builds the error of a failed operation: "<message>\n\n[Note]\n<note>\n\n[Place]\n<place>()".
std::runtime_error makeException(const char* place, const char* message,
                                 std::optional<std::string> note = std::nullopt);

}  // namespace System
