#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace System {

// Filled by the structured-exception guard when guarded code faults.
struct StructuredExceptionInfo {
    void* address = nullptr;
    std::uint32_t code = 0;
    std::string module = "unknown";
};

// Each builder logs one ERROR line under the source "Exception" and returns the
// error for the caller to raise. Texts are cut at 1023 characters.
std::runtime_error makeHResultException(const char* call, const char* place, std::int32_t hresult);
// Raises the error above for a failing (negative) HRESULT.
void checkHResult(std::int32_t hresult, const char* call, const char* place);
// Uses the calling thread's last layer error.
std::runtime_error makeLastErrorException(const char* call, const char* place);
std::runtime_error makeWin32Exception(const char* place, std::uint32_t code);
// "<message>\n\n[Note]\n<note>\n\n[Place]\n<place>()"; without a note no [Note] block.
std::runtime_error makeException(const char* place, const char* message,
                                 std::optional<std::string> note = std::nullopt);
// The same with a C-string note; null means no note.
std::runtime_error makeException(const char* place, const char* message, const char* note);
// The note is formatted from a wide format and its arguments.
std::runtime_error makeFormattedException(const char* place, const char* message, const wchar_t* format, ...);
std::runtime_error makeStructuredException(const char* call, const char* place, const StructuredExceptionInfo& info);
std::runtime_error makePluginStructuredException(const char* call, const char* place,
                                                 const StructuredExceptionInfo& info, const wchar_t* plugin);
std::runtime_error makeModuleStructuredException(const char* call, const char* place,
                                                 const StructuredExceptionInfo& info, const void* addressInModule);
std::runtime_error makeCreateDirectoryException(std::uint32_t code);

}  // namespace System
