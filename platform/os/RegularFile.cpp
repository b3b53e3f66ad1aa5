#include "platform/os/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/ErrorCode.h"

namespace Platform::Os {

int openRegularFile(const std::filesystem::path& path)
{
    // Non-blocking, so that a FIFO without a writer cannot hold the open; once the
    // file is known to be regular, its reads block as usual.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setLastErrorFromErrno(errno);
        return -1;
    }
    struct stat info {};
    int error = ENOENT;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status >= 0 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0) {
            return fd;
        }
        error = errno;
    }
    ::close(fd);
    setLastErrorFromErrno(error);
    return -1;
}

}  // namespace Platform::Os
