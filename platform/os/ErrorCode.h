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

// Win32-style code of an errno value: ENOENT 2, ENOTDIR 3, EACCES and EPERM 5,
// ENOMEM 14, ENOSPC 112, EEXIST 183, anything else 31 (0 stays 0).
std::uint32_t win32ErrorFromErrno(int error);
// The errno a Win32-style code stands for; 0 when none does.
int errnoFromWin32(std::uint32_t code);

// A Win32 error code in HRESULT form: 0 and negative values unchanged, else 0x80070000 | low 16 bits.
HResult hresultFromWin32(std::uint32_t code);
HResult hresultFromErrno(int error);

// The system's text for a bare code: "Success" for 0, the text of the errno
// that a 0x8007xxxx code stands for, else "unknown error".
std::string systemMessage(HResult hr);
// The C library's text of an errno.
std::string errnoMessage(int error);

// The calling thread's last failure of a layer call: a Win32-style code and
// the errno behind it. Every failing layer call sets it.
void setLastError(std::uint32_t win32Code);
// A failure that carries its own text (a loader's), which the message then gives.
void setLastError(std::uint32_t win32Code, std::string message);
void setLastErrorFromErrno(int error);
std::uint32_t lastError();
int lastErrno();
// The system message of the last failure: the errno's own text when there is one.
std::string lastErrorMessage();

// File name (no folder) of the loaded module that holds the address; "unknown" when none does.
std::string moduleFileNameOf(const void* address);

}  // namespace Platform::Os
