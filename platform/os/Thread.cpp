/*
 * Reads and sets the name and nice value of the calling thread through pthread and kernel calls.
 */
#include "platform/os/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/ErrorCode.h"

namespace Platform::Os {

namespace {

id_t currentThreadId()
{
    return static_cast<id_t>(syscall(SYS_gettid));
}

}  // namespace

void setCurrentThreadName(const std::string& name)
{
    // Linux allows 16 bytes with the terminator; a longer name would be refused whole, not
    // shortened.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

std::string currentThreadName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

bool setCurrentThreadNice(int nice)
{
    if (setpriority(PRIO_PROCESS, currentThreadId(), nice) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

int currentThreadNice()
{
    // -1 is a valid nice value as well as the failure result, so errno is cleared first and tells
    // the two apart.
    errno = 0;
    return getpriority(PRIO_PROCESS, currentThreadId());
}

}  // namespace Platform::Os
