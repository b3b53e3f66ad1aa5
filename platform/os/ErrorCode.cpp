/*
 * Translates between errno values, Win32-style codes and HRESULTs, and keeps the last failure of
 * each thread. Both directions search the same table from the top, so the order of its rows
 * decides which errno a shared code gives back. The setters replace the whole record, and
 * lastErrorMessage reads it from the most specific source to the least: own text, errno, code.
 */
#include "platform/os/ErrorCode.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

namespace Platform::Os {

namespace {

struct ErrnoWin32 {
    int error;
    std::uint32_t win32;
};

// The one mapping between errno and Win32-style codes. The first row of a code
// is the errno it stands for when only the code is known.
constexpr ErrnoWin32 kTable[] = {
    {0, 0},
    {ENOENT, 2},
    {ENOTDIR, 3},
    {EACCES, 5},
    {EPERM, 5},
    {ENOMEM, 14},
    {ENOSPC, 112},
    {EEXIST, 183},
};

// Stands for every errno without a row. It has no row itself, so the way back gives 0.
constexpr std::uint32_t kGenFailure = 31;

struct LastError {
    std::uint32_t code = 0;
    int error = 0;
    std::string message;
};

// One record per thread, so threads need no lock and do not overwrite each other's failure.
thread_local LastError last;

}  // namespace

std::uint32_t win32ErrorFromErrno(int error)
{
    for (const auto& row : kTable) {
        if (row.error == error) {
            return row.win32;
        }
    }
    return kGenFailure;
}

int errnoFromWin32(std::uint32_t code)
{
    for (const auto& row : kTable) {
        // The first match wins: 5 gives EACCES, not EPERM.
        if (row.win32 == code) {
            return row.error;
        }
    }
    return 0;
}

HResult hresultFromWin32(std::uint32_t code)
{
    const auto value = static_cast<HResult>(code);
    // A code with the top bit set is negative here and counts as an HRESULT already.
    if (value <= 0) {
        return value;
    }
    // For example, 2 becomes 0x80070002.
    return static_cast<HResult>(0x80070000u | (code & 0xFFFFu));
}

HResult hresultFromErrno(int error)
{
    return hresultFromWin32(win32ErrorFromErrno(error));
}

std::string errnoMessage(int error)
{
    char buffer[256];
    // GNU strerror_r: thread-safe, returns the text (maybe not in the buffer).
    return strerror_r(error, buffer, sizeof buffer);
}

std::string systemMessage(HResult hr)
{
    if (hr == kOk) {
        return errnoMessage(0);
    }
    const auto code = static_cast<std::uint32_t>(hr);
    // Only this form carries a Win32 code in its low half: 0x80070002 leads to the text of ENOENT,
    // while 0x80070057 holds 87, which has no row, and ends at the general text.
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        const int error = errnoFromWin32(code & 0xFFFFu);
        if (error != 0) {
            return errnoMessage(error);
        }
    }
    return "unknown error";
}

void setLastError(std::uint32_t win32Code)
{
    // The empty message clears the text of an earlier failure, which would otherwise win in
    // lastErrorMessage.
    last = {win32Code, errnoFromWin32(win32Code), {}};
}

void setLastError(std::uint32_t win32Code, std::string message)
{
    last = {win32Code, 0, std::move(message)};
}

void setLastErrorFromErrno(int error)
{
    // Keeps the errno beside the code, since several share one: EINTR and EINVAL both become 31
    // but still give their own texts.
    last = {win32ErrorFromErrno(error), error, {}};
}

std::uint32_t lastError()
{
    return last.code;
}

int lastErrno()
{
    return last.error;
}

std::string lastErrorMessage()
{
    if (!last.message.empty()) {
        return last.message;
    }
    if (last.error != 0) {
        return errnoMessage(last.error);
    }
    return systemMessage(hresultFromWin32(last.code));
}

std::string moduleFileNameOf(const void* address)
{
    Dl_info info{};
    // dladdr returns 0 when no loaded module holds the address.
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == 0) {
        return "unknown";
    }
    const std::string path = info.dli_fname;
    const auto slash = path.find_last_of('/');
    // A path without a slash is already the bare name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace Platform::Os
