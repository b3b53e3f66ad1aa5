#include "platform/os/ErrorCode.h"

#include <cerrno>
#include <cstring>

namespace Platform::Os {

namespace {

struct ErrnoWin32 {
    int error;
    std::uint32_t win32;
};

// First match wins in both directions, so each Win32 code's preferred errno comes first.
constexpr ErrnoWin32 kTable[] = {
    {0, 0},
    {EPERM, 5},
    {ENOENT, 2},
    {ENOTDIR, 3},
    {EACCES, 5},
    {EBADF, 6},
    {ENOMEM, 14},
    {EEXIST, 183},
    {EINVAL, 87},
    {ENOSPC, 112},
    {EMFILE, 4},
    {EBUSY, 170},
    {EISDIR, 5},
    {EROFS, 19},
    {ENAMETOOLONG, 206},
    {ENOTEMPTY, 145},
    {EXDEV, 17},
    {EIO, 1117},
    {EAGAIN, 170},
    {ENOSYS, 50},
    {EPIPE, 109},
    {ETIMEDOUT, 1460},
};

}  // namespace

std::uint32_t win32ErrorFromErrno(int error)
{
    for (const auto& row : kTable) {
        if (row.error == error) {
            return row.win32;
        }
    }
    return 31;  // ERROR_GEN_FAILURE
}

HResult hresultFromWin32(std::uint32_t code)
{
    const auto value = static_cast<HResult>(code);
    if (value <= 0) {
        return value;
    }
    return static_cast<HResult>(0x80070000u | (code & 0xFFFFu));
}

HResult hresultFromErrno(int error)
{
    return hresultFromWin32(win32ErrorFromErrno(error));
}

std::string systemMessage(HResult hr)
{
    const auto code = static_cast<std::uint32_t>(hr);
    if (hr == kOk) {
        return "The operation completed successfully.";
    }
    switch (code) {
    case 0x80004005u: return "Unspecified error";
    case 0x80004001u: return "Not implemented";
    default: break;
    }
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        const std::uint32_t win32 = code & 0xFFFFu;
        for (const auto& row : kTable) {
            if (row.win32 == win32 && row.error != 0) {
                return std::strerror(row.error);
            }
        }
    }
    return "unknown error";
}

}  // namespace Platform::Os

#include <dlfcn.h>

namespace Platform::Os {

namespace {
thread_local std::uint32_t lastErrorCode = 0;
}

void setLastError(std::uint32_t win32Code)
{
    lastErrorCode = win32Code;
}

void setLastErrorFromErrno(int error)
{
    lastErrorCode = win32ErrorFromErrno(error);
}

std::uint32_t lastError()
{
    return lastErrorCode;
}

std::string moduleFileNameOf(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == 0) {
        return "unknown";
    }
    std::string path = info.dli_fname;
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace Platform::Os
