#pragma once

#include <cstdint>
#include <string>

namespace Platform::Os {

// The 32-bit result codes the program reports, in one place for every layer.
using HResult = std::int32_t;

constexpr HResult kOk = 0;
constexpr HResult kFail = static_cast<HResult>(0x80004005);
constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000E);
constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057);
constexpr HResult kNotImplemented = static_cast<HResult>(0x80004001);

// Win32-style error code for an errno value (2 for ENOENT, 5 for EACCES, ...).
std::uint32_t win32ErrorFromErrno(int error);

// A Win32 error code in HRESULT form: 0 and negative values unchanged, else 0x80070000 | low 16 bits.
HResult hresultFromWin32(std::uint32_t code);

HResult hresultFromErrno(int error);

// The system's text for a code, "unknown error" when it has none.
std::string systemMessage(HResult hr);

}  // namespace Platform::Os

namespace Platform::Os {

// The calling thread's last failure of a layer call, as a Win32-style code.
void setLastError(std::uint32_t win32Code);
void setLastErrorFromErrno(int error);
std::uint32_t lastError();

// File name (no folder) of the loaded module that holds the address; "unknown" when none does.
std::string moduleFileNameOf(const void* address);

}  // namespace Platform::Os
