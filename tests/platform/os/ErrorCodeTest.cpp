/*
 * Checks the translation between errno values, Win32 codes, HRESULTs and message texts, then the
 * last error that each thread keeps for itself. The tables pin single pairs, including values that
 * have no counterpart and must fall back to 0 or to "unknown error".
 */
#include "platform/os/ErrorCode.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

TEST(ErrorCodeTest, ErrnoTable)
{
    const struct {
        int error;
        std::uint32_t code;
    } cases[] = {
        {0, 0},         {ENOENT, 2},    {ENOTDIR, 3},  {EACCES, 5}, {EPERM, 5},   {ENOMEM, 14},
        {ENOSPC, 112},  {EEXIST, 183},  {EISDIR, 31},  {EIO, 31},   {EINVAL, 31}, {EBADF, 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::Os::win32ErrorFromErrno(c.error), c.code) << c.error;
    }
    // The way back is not one to one: EACCES and EPERM both give 5, which returns as EACCES, while
    // 31 stands for several errors and returns as 0.
    EXPECT_EQ(Platform::Os::errnoFromWin32(5), EACCES);
    EXPECT_EQ(Platform::Os::errnoFromWin32(31), 0);
}

TEST(ErrorCodeTest, HResultForm)
{
    // The low 16 bits go under 0x80070000: 183 is 0xB7, and 0x12345 keeps only 0x2345. Zero stays
    // zero, and 0x80004005, already a failure HRESULT, passes unchanged.
    const struct {
        std::uint32_t code;
        std::uint32_t hresult;
    } cases[] = {
        {0, 0}, {2, 0x80070002u}, {183, 0x800700B7u}, {0x12345u, 0x80072345u}, {0x80004005u, 0x80004005u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(Platform::Os::hresultFromWin32(c.code)), c.hresult) << c.code;
    }
    EXPECT_EQ(static_cast<std::uint32_t>(Platform::Os::hresultFromErrno(ENOSPC)), 0x80070070u);
}

TEST(ErrorCodeTest, SystemMessages)
{
    // The text is found through the errno behind the code: 0x0E is 14, which belongs to ENOMEM.
    // 0x1F is 31, which leads back to no single errno, so it has no text of its own.
    const struct {
        std::uint32_t hresult;
        const char* message;
    } cases[] = {
        {0, "Success"},
        {0x80070002u, "No such file or directory"},
        {0x80070005u, "Permission denied"},
        {0x8007000Eu, "Cannot allocate memory"},
        {0x8007001Fu, "unknown error"},
        {0x80004005u, "unknown error"},
        {0x00000001u, "unknown error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::Os::systemMessage(static_cast<Platform::Os::HResult>(c.hresult)), c.message)
            << std::hex << c.hresult;
    }
}

TEST(ErrorCodeTest, LastErrorIsPerThread)
{
    Platform::Os::setLastErrorFromErrno(EISDIR);
    EXPECT_EQ(Platform::Os::lastError(), 31u);
    // Code 31 alone would lead back to 0, so the errno has to be kept beside the code.
    EXPECT_EQ(Platform::Os::lastErrno(), EISDIR);
    EXPECT_EQ(Platform::Os::lastErrorMessage(), "Is a directory");

    // Starts at a value the new thread cannot report by chance, so the 0 found later was really
    // read there.
    std::uint32_t otherCode = 99;
    std::string otherMessage;
    std::thread other([&] {
        otherCode = Platform::Os::lastError();
        Platform::Os::setLastError(2);
        otherMessage = Platform::Os::lastErrorMessage();
    });
    other.join();
    EXPECT_EQ(otherCode, 0u);
    EXPECT_EQ(otherMessage, "No such file or directory");
    EXPECT_EQ(Platform::Os::lastError(), 31u);

    Platform::Os::setLastError(0);
    EXPECT_EQ(Platform::Os::lastErrorMessage(), "Success");
    // An errno of 0 beside a non-zero code must not read as "Success".
    Platform::Os::setLastError(1460);
    EXPECT_EQ(Platform::Os::lastErrno(), 0);
    EXPECT_EQ(Platform::Os::lastErrorMessage(), "unknown error");
}

}  // namespace
